// Reading, random access and writing of rows kept as channel lines, shared
// by the "DRAS A" and Scitex CT codecs.
#include "codecs/lineplanar.h"
#include <cstring>
#include <new>

namespace {

// Reads n bytes at pos into buf after writing out in-place updates. Up to
// `slack` missing bytes at the end are accepted (and read as 0).
int ReadAt(LinePlanarFile *f, int64_t pos, uint8_t *buf, size_t n, size_t slack) {
  // In-place writes may still be gathered in f->out, and the reader's buffer may hold bytes from
  // before them. Flushing and then restarting the reader makes a read see what was written.
  if (f->wrote) {
    if (!f->out.flush()) {
      CodecSetError("An in-place write to the %s file fell short.", f->layout.format);
      return ZE_SYSTEM;
    }
    // Passing the present buffer size keeps the reader's buffer as large as it was.
    f->in.init(f->io, f->in.buf.size());
    f->wrote = false;
  }
  // Clears the mark of an earlier short read, so one missing row does not spoil later reads
  // elsewhere in the file.
  f->in.failed = false;
  if (!f->in.seek(pos)) {
    CodecSetError("Cannot seek in the %s file.", f->layout.format);
    return ZE_SYSTEM;
  }
  size_t got = f->in.read(buf, n);  // what was not there reads as 0
  // With a slack of 100, a read that lacks 50 bytes passes and one that lacks 101 gives ZE_EOF.
  // The callers set the message, since they know the row.
  if (n - got > slack) return ZE_EOF;
  return ZE_OK;
}

int RowMissing(const LinePlanarFile *f, int fileRow) {
  CodecSetError("The %s file's pixel data end in row %d of %d.", f->layout.format, fileRow + 1, f->layout.height);
  return ZE_EOF;
}

// Both ends of the span are inclusive. It must pass before a file position or a buffer offset is
// worked out from the span.
bool SpanOk(const LinePlanarLayout &l, int first, int last, int row) {
  if (first < 0 || first > last || last >= l.width || row < 0 || row >= l.height) {
    CodecSetError("Columns %d..%d of row %d lie outside the %dx%d %s image.", first, last, row, l.width, l.height,
                  l.format);
    return false;
  }
  return true;
}

// fileRow takes one row as stored, outRow one row of interleaved pixels at wantBytes each.
int AllocRows(LinePlanarFile *f) {
  try {
    f->fileRow.resize(f->layout.rowBytes);
    f->outRow.resize((size_t)f->layout.width * (size_t)f->wantBytes);
  } catch (const std::bad_alloc &) {
    CodecSetError("No memory for the %s file's rows.", f->layout.format);
    return ZE_NOMEM;
  }
  return ZE_OK;
}

}  // namespace

// Sets only what outlives a Close, the layout and the pixel size, and leaves the rest to
// LinePlanarAttach, which can therefore run alone on a reopened file.
int LinePlanarOpen(LinePlanarFile *f, const CodecIO &io, const LinePlanarLayout &layout, int wantBytes) {
  f->layout = layout;
  f->wantBytes = wantBytes;
  return LinePlanarAttach(f, io);
}

int LinePlanarAttach(LinePlanarFile *f, const CodecIO &io) {
  f->io = io;
  f->wrote = false;
  f->out.used = 0;
  try {
    f->in.init(io);
  } catch (const std::bad_alloc &) {
    CodecSetError("No memory to read the %s file.", f->layout.format);
    return ZE_NOMEM;
  }
  // The writer gets its handle but no buffer here; LinePlanarWriteRows sets that up at the first
  // write, so files that are only read do without it.
  f->out.io = io;
  f->out.failed = false;
  // A size of -1 turns off the past-the-end check in LinePlanarWriteRows.
  f->fileSize = io.size ? io.size(io.ctx) : -1;
  int code = AllocRows(f);
  return code ? code : LinePlanarBeginRead(f);
}

// Nothing is flushed here, so gathered writes must be sent out first with a null src to
// LinePlanarWriteRows. Leaving out.buf empty is what makes the next write set the writer up again.
void LinePlanarClose(LinePlanarFile *f) {
  f->fileRow = {};
  f->outRow = {};
  f->in.buf = {};
  f->in.have = f->in.at = 0;
  f->out.buf = {};
  f->out.used = 0;
}

// No seek is needed, because each row's position is computed from its number.
int LinePlanarBeginRead(LinePlanarFile *f) {
  f->nextRow = 0;
  f->in.failed = false;
  return ZE_OK;
}

int LinePlanarReadNextRow(LinePlanarFile *f, uint8_t **row) {
  const LinePlanarLayout &l = f->layout;
  if (f->nextRow >= l.height) {
    CodecSetError("All %d rows of the %s file have been read.", l.height, l.format);
    return ZE_EOF;
  }
  // The counter moves on before the read, so a row that fails is not tried again by the next call.
  const int r = f->nextRow++;
  // Skipping costs no file access.
  if (!row) return ZE_OK;
  const int64_t pos = l.dataStart + (int64_t)r * (int64_t)l.rowBytes;
  // Only the file's last row may be short; anywhere else missing bytes are an error.
  int code = ReadAt(f, pos, f->fileRow.data(), l.rowBytes, r == l.height - 1 ? l.endSlack : 0);
  if (code) return code == ZE_EOF ? RowMissing(f, r) : code;
  l.toPixels(f->fileRow.data(), l.lineBytes, l.lines, l.width, f->outRow.data(), f->wantBytes);
  *row = f->outRow.data();
  return ZE_OK;
}

int LinePlanarReadRows(LinePlanarFile *f, uint8_t *dst, int first, int last, int row) {
  const LinePlanarLayout &l = f->layout;
  if (!SpanOk(l, first, last, row)) return ZE_UNSUPPORTED;
  // Callers count rows from the bottom. In a 100-row file stored top first, row 0 is file row 99.
  const int fileRow = l.topFirst ? l.height - 1 - row : row;
  const int64_t pos = l.dataStart + (int64_t)fileRow * (int64_t)l.rowBytes;
  const int n = last - first + 1;
  uint8_t *buf = f->fileRow.data();
  // Below half the width, one small read per line is used; otherwise the whole row is read at
  // once. For 10 of 100 columns, line c lands at buf + 10 * c and the converter gets a stride of
  // 10.
  if (2 * n < l.width) {
    // A narrow span: only its bytes of each line, gathered with a stride of n.
    for (int c = 0; c < l.lines; c++) {
      int code = ReadAt(f, pos + (int64_t)c * (int64_t)l.lineBytes + first, buf + (size_t)c * n, (size_t)n, 0);
      if (code) return code == ZE_EOF ? RowMissing(f, fileRow) : code;
    }
    l.toPixels(buf, (size_t)n, l.lines, n, dst, f->wantBytes);
    return ZE_OK;
  }
  int code = ReadAt(f, pos, buf, l.rowBytes, fileRow == l.height - 1 ? l.endSlack : 0);
  if (code) return code == ZE_EOF ? RowMissing(f, fileRow) : code;
  // Starting at buf + first moves every line to the wanted column, while the stride stays that of
  // the full line.
  l.toPixels(buf + first, l.lineBytes, l.lines, n, dst, f->wantBytes);
  return ZE_OK;
}

int LinePlanarWriteRows(LinePlanarFile *f, const uint8_t *src, int first, int last, int row) {
  const LinePlanarLayout &l = f->layout;
  // This leaves f->wrote set, so the next read still restarts the reader and does not serve old
  // bytes.
  if (!src) {
    if (!f->out.flush()) {
      CodecSetError("An in-place write to the %s file fell short.", l.format);
      return ZE_SYSTEM;
    }
    return ZE_OK;
  }
  if (!SpanOk(l, first, last, row)) return ZE_UNSUPPORTED;
  if (f->out.buf.empty()) {
    try {
      f->out.init(f->io);
    } catch (const std::bad_alloc &) {
      CodecSetError("No memory to write the %s file.", l.format);
      return ZE_NOMEM;
    }
  }
  const int fileRow = l.topFirst ? l.height - 1 - row : row;
  const int64_t pos = l.dataStart + (int64_t)fileRow * (int64_t)l.rowBytes;
  const int n = last - first + 1;
  // Rows the file does not hold are not made by writing into them.
  if (f->fileSize >= 0 && pos + (int64_t)(l.lines - 1) * (int64_t)l.lineBytes + last + 1 > f->fileSize) {
    CodecSetError("Row %d lies past the end of the %s file.", row, l.format);
    return ZE_EOF;
  }
  uint8_t *buf = f->fileRow.data();
  if (n == l.width) {
    // A full-width write also zeroes the bytes after each line's pixels. The narrower one below
    // touches only the span's pixels and leaves those bytes as they are.
    memset(buf, 0, l.rowBytes);
    l.toLines(src, f->wantBytes, n, buf, l.lineBytes, l.lines);
    f->out.write(pos, buf, l.rowBytes);
  } else {
    l.toLines(src, f->wantBytes, n, buf, (size_t)n, l.lines);
    for (int c = 0; c < l.lines; c++)
      f->out.write(pos + (int64_t)c * (int64_t)l.lineBytes + first, buf + (size_t)c * n, (size_t)n);
  }
  // Set even if the write failed, since part of it may have reached the file and the reader's
  // buffer can no longer be relied on.
  f->wrote = true;
  if (f->out.failed) {
    CodecSetError("An in-place write to the %s file fell short.", l.format);
    return ZE_SYSTEM;
  }
  return ZE_OK;
}

// w->out is left alone, as it already carries the format's header.
int LinePlanarBeginWriter(LinePlanarWriter *w, const LinePlanarLayout &layout, int callerBytes) {
  w->layout = layout;
  w->callerBytes = callerBytes;
  w->rowsWritten = 0;
  try {
    w->row.assign((size_t)layout.width * (size_t)callerBytes, 0);
    w->fileRow.assign(layout.rowBytes, 0);
  } catch (const std::bad_alloc &) {
    CodecSetError("No memory to write the %s file.", layout.format);
    return ZE_NOMEM;
  }
  return ZE_OK;
}

// The same buffer serves every row and is not cleared in between, so the caller must fill all of
// it each time.
uint8_t *LinePlanarWriteBuffer(LinePlanarWriter *w) { return w->row.data(); }

int LinePlanarWriteNextRow(LinePlanarWriter *w) {
  const LinePlanarLayout &l = w->layout;
  if (w->rowsWritten >= l.height) {
    CodecSetError("More rows than the %s image's height of %d were passed.", l.format, l.height);
    return ZE_UNSUPPORTED;
  }
  // The bytes after each line's pixels stay 0.
  l.toLines(w->row.data(), w->callerBytes, l.width, w->fileRow.data(), l.lineBytes, l.lines);
  w->out.write(w->fileRow.data(), l.rowBytes);
  w->rowsWritten++;
  if (w->out.failed) {
    CodecSetError("Writing the %s file's rows fell short.", l.format);
    return ZE_SYSTEM;
  }
  return ZE_OK;
}

// Flushes before counting rows, so a failed write is reported ahead of missing rows.
int LinePlanarFinishWrite(LinePlanarWriter *w) {
  if (!w->out.flush()) {
    CodecSetError("Writing the %s file fell short.", w->layout.format);
    return ZE_SYSTEM;
  }
  if (w->rowsWritten < w->layout.height) {
    CodecSetError("Only %d of the %s image's %d rows were written.", w->rowsWritten, w->layout.format,
                  w->layout.height);
    return ZE_EOF;
  }
  return ZE_OK;
}
