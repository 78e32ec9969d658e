// The thumbnail catalog file: reading its table and pixels with every field
// checked against the file, writing it, the currency rule and its place.
#include "queue/thumbnails/catalogfile.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Turns catalog records and pixels into bytes and back through the calls of a CodecIO. The file is
// a header, a table of fixed-size records, then the names and 24-bit pixels, which the records
// point to by 32-bit offsets from the file's start. ReadCatalogTable comes first and yields the
// records that ReadCatalogPixels needs; WriteCatalogFile produces the same layout. Two further
// functions decide whether a stored time is current and where a catalog belongs.
uint32_t Le32(const uint8_t *p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
void Put32(uint8_t *p, uint32_t v) {
  p[0] = (uint8_t)v, p[1] = (uint8_t)(v >> 8), p[2] = (uint8_t)(v >> 16), p[3] = (uint8_t)(v >> 24);
}

// Exactly n bytes at pos, or false.
bool ReadAt(const CodecIO &io, int64_t pos, void *out, size_t n) {
  if (!io.seek || !io.read || io.seek(io.ctx, pos) != 0) return false;
  size_t done = 0;
  while (done < n) {
    // A read may return less than asked, so it is repeated until n bytes are in.
    const size_t got = io.read(io.ctx, (uint8_t *)out + done, n - done);
    if (got == 0) return false;
    done += got;
  }
  return true;
}

// Up to n bytes at pos; how many were read.
size_t ReadSome(const CodecIO &io, int64_t pos, void *out, size_t n) {
  if (!io.seek || !io.read || io.seek(io.ctx, pos) != 0) return 0;
  size_t done = 0;
  while (done < n) {
    const size_t got = io.read(io.ctx, (uint8_t *)out + done, n - done);
    if (got == 0) break;
    done += got;
  }
  return done;
}

bool WriteAll(const CodecIO &io, const void *data, size_t n) { return io.write && io.write(io.ctx, data, n) == n; }

}  // namespace

int ReadCatalogTable(const CodecIO &io, CatalogHeader *header, std::vector<CatalogFileRecord> *records) {
  records->clear();
  uint8_t head[kCatalogHeaderSize];
  if (!ReadAt(io, 0, head, sizeof head) || std::memcmp(head, kCatalogMagic, 4) != 0) return ZE_UNSUPPORTED;
  CatalogHeader h{Le32(head + 4), Le32(head + 8), Le32(head + 12), Le32(head + 28), Le32(head + 36)};
  if (header) *header = h;
  // A header or record smaller than the layout's would put fields outside
  // what was read: no catalog.
  if (h.headerSize < kCatalogHeaderSize || h.recordSize < kCatalogRecordSize || h.count == 0) return ZE_UNSUPPORTED;
  const int64_t size = io.size ? io.size(io.ctx) : -1;
  uint64_t count = h.count;
  // The claimed count is cut to what the file can hold: if 1000 bytes follow the header and
  // recordSize is 300, a count of 50 becomes 3. With an unknown size, the first failed read ends
  // the loop.
  if (size >= 0)
    count = std::min<uint64_t>(count, size > h.headerSize ? (uint64_t)(size - h.headerSize) / h.recordSize : 0);
  for (uint64_t i = 0; i < count; i++) {
    uint8_t r[kCatalogRecordSize];
    // The step is the file's recordSize while the known part alone is read, so longer records work
    // too. A failed read keeps the records before it.
    if (!ReadAt(io, (int64_t)h.headerSize + (int64_t)(i * h.recordSize), r, sizeof r)) break;
    CatalogFileRecord rec{};
    const uint32_t nameOffset = Le32(r);
    rec.writeTime = (uint64_t)Le32(r + 8) | (uint64_t)Le32(r + 12) << 32;
    rec.width = (int32_t)Le32(r + 16), rec.height = (int32_t)Le32(r + 20);
    rec.bits = (int32_t)Le32(r + 32);
    rec.pixelOffset = Le32(r + 36);
    if (nameOffset != 0) {
      char name[kCatalogNameMax];
      // The read may run past the name into the pixels; the assignment below stops at the first
      // zero.
      const size_t got = ReadSome(io, nameOffset, name, sizeof name - 1);
      if (got == 0) break;
      // A name that fills the whole field has no terminator of its own.
      name[got] = 0;
      rec.name = name;
    }
    try {
      records->push_back(std::move(rec));
    } catch (...) {
      break;
    }
  }
  return records->empty() ? ZE_UNSUPPORTED : ZE_OK;
}

bool ReadCatalogPixels(const CodecIO &io, const CatalogFileRecord &record, std::vector<uint32_t> *pixels) {
  if (record.pixelOffset == 0 || record.bits != 24) return false;
  // Negative sides must be refused before the casts below, which would turn them into huge counts.
  if (record.width < 1 || record.height < 1 || record.width > kCatalogMaxSide || record.height > kCatalogMaxSide)
    return false;
  const uint64_t count = (uint64_t)record.width * (uint64_t)record.height, bytes = count * 3;
  const int64_t size = io.size ? io.size(io.ctx) : -1;
  if (size >= 0 && (uint64_t)record.pixelOffset + bytes > (uint64_t)size) return false;
  try {
    pixels->assign((size_t)count, 0);
  } catch (...) {
    return false;
  }
  uint8_t *p = (uint8_t *)pixels->data();
  // The 24-bit bytes go at the end of the buffer and widen forward, in place.
  uint8_t *packed = p + count * 4 - bytes;
  if (!ReadAt(io, record.pixelOffset, packed, (size_t)bytes)) {
    pixels->clear();
    return false;
  }
  for (uint64_t i = 0; i < count; i++) {
    // Pixel i is written at byte 4i and read from byte count + 3i, so writing does not reach
    // unread pixels. With 4 pixels the packed bytes start at 4, and pixel 0 fills bytes 0 to 3. At
    // the last pixel the two places overlap, hence the copies in b, g and r.
    const uint8_t b = packed[i * 3], g = packed[i * 3 + 1], r = packed[i * 3 + 2];
    (*pixels)[i] = (uint32_t)b | (uint32_t)g << 8 | (uint32_t)r << 16;
  }
  return true;
}

int WriteCatalogFile(const CodecIO &io, const CatalogWriteSource &source) {
  const uint32_t n = (uint32_t)std::max(source.count, 0);
  uint8_t head[kCatalogHeaderSize] = {};
  std::memcpy(head, kCatalogMagic, 4);
  Put32(head + 4, kCatalogHeaderSize);
  Put32(head + 8, kCatalogVersion);
  Put32(head + 12, kCatalogRecordSize);
  Put32(head + 20, n);
  Put32(head + 28, n);
  const uint64_t table = kCatalogHeaderSize + (uint64_t)kCatalogRecordSize * n;
  if (table > 0xFFFFFFFFu) return ZE_DISKFULL;
  Put32(head + 36, (uint32_t)table);
  if (!io.seek || io.seek(io.ctx, 0) != 0 || !WriteAll(io, head, sizeof head)) return ZE_DISKFULL;
  // The table is reserved by its last byte; records are filled in as their data is appended.
  if (n > 0) {
    // With no records, table - 1 would be the header's last byte, hence the test of n.
    const uint8_t zero = 0;
    if (io.seek(io.ctx, (int64_t)table - 1) != 0 || !WriteAll(io, &zero, 1)) return ZE_DISKFULL;
  }
  uint64_t end = table;
  std::vector<uint8_t> packed;
  for (uint32_t i = 0; i < n; i++) {
    CatalogWriteItem item{};
    source.item(source.ctx, (int)i, &item);
    // An entry without pixels keeps its place in the table as an all-zero record, which is read
    // back with an empty name.
    uint8_t rec[kCatalogRecordSize] = {};
    int rc = ZE_OK;
    if (item.pixels && item.width > 0 && item.height > 0) {
      const char *name = item.name ? item.name : "";
      const size_t nameBytes = std::strlen(name) + 1;
      const uint64_t bytes = (uint64_t)item.width * (uint64_t)item.height * 3;
      if (end + nameBytes + bytes > 0xFFFFFFFFu) {
        rc = ZE_DISKFULL;
      } else {
        try {
          packed.resize((size_t)bytes);
        } catch (...) {
          rc = ZE_NOMEM;
        }
      }
      if (rc == ZE_OK) {
        for (size_t k = 0, count = (size_t)item.width * item.height; k < count; k++) {
          const uint32_t px = item.pixels[k];
          packed[k * 3] = (uint8_t)px, packed[k * 3 + 1] = (uint8_t)(px >> 8), packed[k * 3 + 2] = (uint8_t)(px >> 16);
        }
        // The name and its zero come first, the pixels right after. With end at 1000, "a.jpg" and
        // 10 x 10 pixels, the name is at 1000, the pixels at 1006 and the next data at 1306.
        Put32(rec, (uint32_t)end);
        Put32(rec + 8, (uint32_t)item.writeTime);
        Put32(rec + 12, (uint32_t)(item.writeTime >> 32));
        Put32(rec + 16, (uint32_t)item.width);
        Put32(rec + 20, (uint32_t)item.height);
        Put32(rec + 32, 24);
        Put32(rec + 36, (uint32_t)(end + nameBytes));
        if (io.seek(io.ctx, (int64_t)end) != 0 || !WriteAll(io, name, nameBytes) ||
            !WriteAll(io, packed.data(), packed.size()))
          rc = ZE_DISKFULL;
        end += nameBytes + bytes;
      }
    }
    // Released before rc is looked at, so that a failure does not leak borrowed pixels.
    if (source.release) source.release(source.ctx, (int)i);
    if (rc != ZE_OK) return rc;
    if (io.seek(io.ctx, kCatalogHeaderSize + (int64_t)kCatalogRecordSize * i) != 0 || !WriteAll(io, rec, sizeof rec))
      return ZE_DISKFULL;
  }
  return ZE_OK;
}

// Seconds may differ by up to 5 within the same minute: 12:30:10 and 12:30:15 match, 12:30:10 and
// 12:30:16 do not.
bool IsStampCurrent(const CalendarStamp &stored, const CalendarStamp &file) {
  return stored.year == file.year && stored.month == file.month && stored.day == file.day && stored.hour == file.hour &&
         stored.minute == file.minute && std::abs(stored.second - file.second) < 6;
}

std::string AppendBackslash(std::string folder) {
  // Strings shorter than two characters come back unchanged, so an empty folder stays empty.
  if (folder.size() >= 2 && folder.back() != '\\') folder += '\\';
  return folder;
}

std::string CatalogFolderFor(const std::string &folder, const std::string &catalogRoot, bool forWriting, bool create,
                             const CatalogPlaceHost &host) {
  // For a mirrored "D:\A\B" with the label DISK and the catalog root "C:\Cat", own is "D:\A\B\",
  // root is "D:\", directory is "\A\B\" and the result is "C:\Cat\DISK\A\B\". The closing
  // backslash lets the caller append the file name directly.
  const std::string own = AppendBackslash(folder);
  const bool drive = own.size() >= 2 && own[1] == ':';
  const std::string root = drive ? own.substr(0, 2) + "\\" : own;
  if (!host.mirrored || !host.mirrored(host.ctx, root, own)) return own;
  const std::string label = host.volumeLabel ? host.volumeLabel(host.ctx, root) : std::string();
  // The directory part keeps its leading backslash: "\A\B\".
  std::string directory = drive ? own.substr(2) : own;
  if (directory.empty() || directory[0] != '\\') directory = "\\" + directory;
  std::string base = AppendBackslash(catalogRoot);
  if (!base.empty() && base.back() != '\\') base += '\\';
  // Without a label the directory part goes straight under the catalog folder.
  const std::string level = label.empty() ? base.substr(0, base.size() - 1) : base + label;
  const std::string mapped = level + directory;
  if (create && host.makeFolder) {
    host.makeFolder(host.ctx, base);
    if (!label.empty()) host.makeFolder(host.ctx, level);
    // Parents come before children, since CreateDirectoryA makes one level at a time: "\A\B\"
    // gives level\A, then level\A\B. Starting at 1 skips the leading backslash.
    for (size_t at = 1; at < directory.size(); at++)
      if (directory[at] == '\\') host.makeFolder(host.ctx, level + directory.substr(0, at));
  }
  // Writing goes to the mapped folder even when the folder's own catalog is newer.
  if (!forWriting && host.folderCatalogNewer && host.folderCatalogNewer(host.ctx, own, mapped)) return own;
  return mapped;
}
