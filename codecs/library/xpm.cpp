// X pixmaps (XPM 3): C source text whose strings hold the size, a colour
// table keyed by one or more characters a pixel, and the pixel rows. Colours
// are #hex values, X colour names or None (transparent).
#include "codecs/library/librast.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Turns X pixmap source text into image rows and back. Reading pulls quoted strings out of the
// text one by one: the first gives the sizes, the next ones the colour table, the rest a pixel row
// each, whose characters are looked up as keys in that table. Up to 256 colours stay a palette
// image, and more are expanded to RGB, or RGBA when a colour is transparent. Writing takes palette
// and grey images, gives every colour a key of one or two printable characters and emits the same
// sequence of strings.
struct NamedColour {
  const char *name;
  uint8_t r, g, b;
};
// ParseColour searches this by halves, so the entries must be in strcmp order, with names in lower
// case and without blanks, or they will not be found.
const NamedColour kNames[] = {
#include "codecs/library/xpmcolours.inc"
};

// Eight characters are as many as KeyOf can pack into 64 bits.
constexpr int kMaxCharsPerPixel = 8;
constexpr int32_t kMaxColours = 1 << 20;

bool XpmProbe(const uint8_t *head, size_t n, int64_t) {
  if (n > 512) n = 512;
  static const char kTag[] = "/* XPM */";
  for (size_t i = 0; i + sizeof kTag - 1 <= n; i++)
    if (!memcmp(head + i, kTag, sizeof kTag - 1)) return true;
  return false;
}

// The next quoted string of the text, comments skipped; false at the end of
// the file, on a string longer than `limit`, or on a control byte in it.
bool NextString(CodecReader *in, std::string *s, size_t limit) {
  s->clear();
  int prev = 0;
  for (;;) {
    int c = in->u8();
    if (in->failed) return false;
    if (prev == '/' && c == '*') {
      int last = 0;
      for (;;) {
        c = in->u8();
        if (in->failed) return false;
        if (last == '*' && c == '/') break;
        last = c;
      }
      // Forgets the closing slash, so that a star right after the comment does not open another
      // one.
      prev = 0;
      continue;
    }
    if (c == '"') break;
    prev = c;
  }
  for (;;) {
    int c = in->u8();
    if (in->failed) return false;
    if (c == '"') return true;
    // A backslash makes the next character literal, so an escaped quote does not end the string.
    if (c == '\\') c = in->u8();
    if (c == '\n' || s->size() >= limit) return false;
    s->push_back((char)c);
  }
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = (char)tolower((unsigned char)c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// A colour value: #rgb (each digit doubled), #rrggbb, #rrrgggbbb,
// #rrrrggggbbbb (the high bits kept), or an X colour name. False when unknown.
bool ParseColour(const std::string &v, uint8_t rgb[3]) {
  if (!v.empty() && v[0] == '#') {
    const size_t digits = v.size() - 1;
    // Leaves 3, 6, 9 or 12 digits, that is one to four for each channel.
    if (digits % 3 || digits < 3 || digits > 12) return false;
    const size_t each = digits / 3;
    for (int c = 0; c < 3; c++) {
      uint32_t x = 0;
      for (size_t k = 0; k < each; k++) {
        const int d = Hex(v[1 + c * each + k]);
        if (d < 0) return false;
        x = x << 4 | (uint32_t)d;
      }
      // Multiplying by 17 doubles a single digit: 8 gives 88 hex. Longer values are shifted down
      // to their top two digits: 1234 hex gives 12.
      rgb[c] = (uint8_t)(each == 1 ? x * 17 : x >> (4 * (each - 2)));
    }
    return true;
  }
  // Blanks and case are dropped before the look-up, so "Light Blue" is searched as "lightblue".
  std::string key;
  for (char ch : v)
    if (ch != ' ' && ch != '\t') key.push_back((char)tolower((unsigned char)ch));
  const NamedColour *end = kNames + sizeof kNames / sizeof kNames[0];
  const NamedColour *at = std::lower_bound(
      kNames, end, key, [](const NamedColour &n, const std::string &k) { return strcmp(n.name, k.c_str()) < 0; });
  // The search yields the first name not less than the key, which need not be equal to it.
  if (at == end || key != at->name) return false;
  rgb[0] = at->r, rgb[1] = at->g, rgb[2] = at->b;
  return true;
}

bool IsNone(const std::string &v) {
  return v.size() == 4 && tolower((unsigned char)v[0]) == 'n' && tolower((unsigned char)v[1]) == 'o' &&
         tolower((unsigned char)v[2]) == 'n' && tolower((unsigned char)v[3]) == 'e';
}

// One line of the colour table after its key: pairs of a context (c colour,
// g grey, g4 four-level grey, m mono, s symbol) and a value of one or more
// words. The colour context wins, then g, g4, m. False when none is usable.
bool ParseColourSpec(const std::string &spec, uint8_t rgb[3], bool *none) {
  static const char *const kContexts[] = {"c", "g", "g4", "m", "s"};
  std::string values[5];
  int current = -1;
  size_t at = 0;
  while (at < spec.size()) {
    while (at < spec.size() && isspace((unsigned char)spec[at])) at++;
    size_t end = at;
    while (end < spec.size() && !isspace((unsigned char)spec[end])) end++;
    if (end == at) break;
    const std::string word = spec.substr(at, end - at);
    at = end;
    int k = -1;
    for (int i = 0; i < 5; i++)
      if (word == kContexts[i]) k = i;
    if (k >= 0) {
      current = k;
      // A repeated context starts over. In "c light blue m white" the colour value becomes "light
      // blue" and the mono value "white".
      values[k].clear();
    } else if (current >= 0) {
      if (!values[current].empty()) values[current] += ' ';
      values[current] += word;
    }
  }
  // Stops before the fifth context, s, whose value is a symbol and not a colour.
  for (int k = 0; k < 4; k++) {
    if (values[k].empty()) continue;
    *none = IsNone(values[k]);
    return *none || ParseColour(values[k], rgb);
  }
  return false;
}

// Packs the key's characters with the first one highest, so "ab" becomes 6162 hex; an empty key is
// 0. The cast keeps characters above 7f from spreading their sign into the upper bits.
uint64_t KeyOf(const char *p, int cpp) {
  uint64_t k = 0;
  for (int i = 0; i < cpp; i++) k = k << 8 | (uint8_t)p[i];
  return k;
}

// Strings count from 1: the values string is 1, colour i is i + 2 and pixel row y is ncolors + 2 +
// y.
int Corrupt(const char *what, int line) {
  CodecSetError("XPM: %s (line %d of the strings)", what, line);
  return ZE_UNSUPPORTED;
}

int XpmRead(const CodecIO &io, const LibReadOptions *opt, LibImageSink *sink) {
  CodecReader in;
  in.init(io, 4096);
  std::string s;
  if (!NextString(&in, &s, 256)) {
    CodecSetError("XPM: no values string");
    return in.failed ? ZE_EOF : ZE_UNSUPPORTED;
  }
  long w = 0, h = 0, ncolors = 0, cpp = 0;
  if (sscanf(s.c_str(), "%ld %ld %ld %ld", &w, &h, &ncolors, &cpp) != 4) return Corrupt("bad values string", 1);
  // One colour may take no characters at all (as ppmtoxpm writes it).
  if (!DimensionsOk(w, h) || ncolors < 1 || ncolors > kMaxColours || cpp < (ncolors == 1 ? 0 : 1) ||
      cpp > kMaxCharsPerPixel)
    return Corrupt("unsupported size, colour count or characters a pixel", 1);

  // The colour table: keys sorted for the pixel look-up.
  std::vector<std::pair<uint64_t, int32_t>> keys;
  std::vector<uint8_t> colours;  // RGB a colour
  int32_t transparent = -1;
  for (long i = 0; i < ncolors; i++) {
    if (!NextString(&in, &s, 4096)) {
      CodecSetError("XPM: the colour table ends at colour %ld of %ld", i + 1, ncolors);
      return ZE_EOF;
    }
    // Must come before the substr call below, which throws when the key is longer than the string.
    if ((long)s.size() < cpp) return Corrupt("colour line shorter than its key", (int)i + 2);
    uint8_t rgb[3] = {0, 0, 0};
    bool none = false;
    if (!ParseColourSpec(s.substr((size_t)cpp), rgb, &none)) return Corrupt("unknown colour", (int)i + 2);
    if (none && transparent < 0) transparent = (int32_t)i;
    keys.push_back({KeyOf(s.data(), (int)cpp), (int32_t)i});
    colours.insert(colours.end(), rgb, rgb + 3);
  }
  // The stable sort keeps equal keys in file order, so the search below finds the first colour
  // defined for a key.
  std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
  int32_t direct[256];  // one character a pixel (or none): straight look-up
  if (cpp <= 1) {
    std::fill(direct, direct + 256, -1);
    // Filled from the back so that the first of several equal keys is stored last and wins, as in
    // the sorted search. With no characters a pixel, every key is 0 and finds the single colour.
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) direct[it->first] = it->second;
  }

  // 256 is the most colours whose index still fits the one byte a pixel of a palette row.
  const bool indexed = ncolors <= 256;
  LibImageInfo info;
  LibInfoInit(&info, (int32_t)w, (int32_t)h,
              indexed            ? LPF_INDEX
              : transparent >= 0 ? LPF_RGBA
                                 : LPF_RGB,
              indexed ? (ncolors <= 2    ? 1
                         : ncolors <= 16 ? 4
                                         : 8)
                      : 24);
  if (indexed) {
    info.paletteSize = (int32_t)ncolors;
    memcpy(info.palette, colours.data(), colours.size());
    info.transparentIndex = transparent;
  }
  int result;
  if (!LibSendHeader(sink, &info, opt, &result)) return result;

  const int bytes = LibFormBytes(info.form);
  std::vector<uint8_t> row((size_t)w * bytes);
  const size_t want = (size_t)w * (size_t)cpp;
  for (int32_t y = 0; y < (int32_t)h; y++) {
    // Allows 64 characters beyond the pixels; whatever follows the last pixel is ignored.
    if (!NextString(&in, &s, want + 64)) {
      CodecSetError("XPM: the pixels end in row %d of %ld", y + 1, h);
      return ZE_EOF;
    }
    if (s.size() < want) return Corrupt("pixel row too short", (int)(ncolors + 2 + y));
    for (long x = 0; x < w; x++) {
      const uint64_t key = KeyOf(s.data() + x * cpp, (int)cpp);
      int32_t k = -1;
      if (cpp <= 1) {
        k = direct[key];
      } else {
        // Paired with -1, below any real index, so the search stops at the first entry holding
        // this key.
        auto it = std::lower_bound(keys.begin(), keys.end(), std::make_pair(key, (int32_t)-1));
        if (it != keys.end() && it->first == key) k = it->second;
      }
      if (k < 0) return Corrupt("pixel of no colour in the table", (int)(ncolors + 2 + y));
      if (indexed) {
        row[x] = (uint8_t)k;
      } else {
        memcpy(&row[(size_t)x * bytes], &colours[(size_t)k * 3], 3);
        if (bytes == 4) row[(size_t)x * 4 + 3] = k == transparent ? 0 : 255;
      }
    }
    if ((result = sink->row(sink->ctx, y, row.data())) != 0) return result;
  }
  return ZE_OK;
}

// Pixel characters: the printable ones but the quote and the backslash.
std::string PixelAlphabet() {
  std::string a;
  for (int c = ' '; c <= '~'; c++)
    if (c != '"' && c != '\\') a.push_back((char)c);
  return a;
}

int XpmWrite(const CodecIO &io, const LibImageInfo *info, LibImageSource *src, const LibWriteOptions *) {
  const int32_t w = info->width, h = info->height;
  if (!DimensionsOk(w, h)) {
    CodecSetError("XPM: bad dimensions %dx%d", w, h);
    return ZE_UNSUPPORTED;
  }
  const bool grey = info->form == LPF_GREY;
  if (!grey && !(info->form == LPF_INDEX && info->paletteSize >= 1 && info->paletteSize <= 256))
    return LibRefuseDepth("XPM", info);
  // Grey images list every level: one pass over the rows suffices.
  const int n = grey ? 256 : info->paletteSize;
  const std::string alphabet = PixelAlphabet();
  // The alphabet has 93 characters, the 95 printable ones less two, so up to 93 colours take one
  // character. Beyond that two are used: colour 100 is 1 * 93 + 7, written as "!(".
  const int cpp = n <= (int)alphabet.size() ? 1 : 2;
  auto key = [&](int i, char *out) {
    if (cpp == 1) {
      out[0] = alphabet[(size_t)i];
    } else {
      out[0] = alphabet[(size_t)i / alphabet.size()];
      out[1] = alphabet[(size_t)i % alphabet.size()];
    }
  };
  CodecWriter out;
  out.init(io);
  char line[200];
  // The opening comment is the tag XpmProbe looks for in the first 512 bytes.
  int len =
      snprintf(line, sizeof line,
               "/* XPM */\nstatic char *image[] = {\n/* width height ncolors chars_per_pixel */\n\"%d %d %d %d\",\n"
               "/* colors */\n",
               w, h, n, cpp);
  out.write(line, (size_t)len);
  for (int i = 0; i < n; i++) {
    char k[2];
    key(i, k);
    if (!grey && i == info->transparentIndex) {
      // The key has no terminating zero, so the precision argument must limit how much is printed.
      len = snprintf(line, sizeof line, "\"%.*s c None\",\n", cpp, k);
    } else {
      const uint8_t *c = grey ? nullptr : info->palette[i];
      len = snprintf(line, sizeof line, "\"%.*s c #%02X%02X%02X\",\n", cpp, k, grey ? i : c[0], grey ? i : c[1],
                     grey ? i : c[2]);
    }
    out.write(line, (size_t)len);
  }
  out.write("/* pixels */\n", 13);
  std::string text;
  for (int32_t y = 0; y < h && !out.failed; y++) {
    const uint8_t *row = LibSourceRow(src, y, "XPM");
    if (!row) return ZE_UNSUPPORTED;
    text.assign(1, '"');
    for (int32_t x = 0; x < w; x++) {
      char k[2];
      // An index beyond the palette is written as colour 0, since its own key would be missing
      // from the table.
      key(row[x] < n ? row[x] : 0, k);
      text.append(k, (size_t)cpp);
    }
    // The last row also closes the array, so no comma follows it.
    text += y + 1 < h ? "\",\n" : "\"\n};\n";
    out.write(text.data(), text.size());
  }
  return out.finish("XPM");
}

}  // namespace

extern const LibCodec kLibXpm = {35, "XPM", XpmProbe, XpmRead, nullptr, XpmWrite, 1u << LPF_INDEX | 1u << LPF_GREY};
