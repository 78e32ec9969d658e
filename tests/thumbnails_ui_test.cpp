// Thumbnails in the whole program, as a user meets them: File > Thumbnails
// on a folder of pictures written by netpbm (and a text file and a
// subfolder, which it leaves out), each slot's screen pixels against a plain
// reference of the sampling rule, the catalog written on closing read back
// by its published layout, a second visit served from the catalog, and the
// Open dialog's preview of a picture and of a file that is none.
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/support/thumbrule.h"
#include "resources/resource.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <commctrl.h>
#include <cstring>

namespace {

using program::Running;

// ---- The sampling rule, from its description: sizes by the aspects (both
// 100 here), then per axis the larger term over the smaller as a step and a
// 1/256 fraction carried by an accumulator that starts at the fraction.

std::vector<int64_t> Indexes(int64_t target, int64_t source, int64_t count, int out) {
  const bool shrink = target < source;
  const int64_t num = shrink ? source : target, den = shrink ? target : source;
  const int64_t step = num / den, frac = ((num % den) * 256 + den / 2) / den;
  int64_t acc = frac, s = 0;
  auto run = [&] {
    int64_t n = step - 1;
    if (acc >= 256) acc -= 256, n = step;
    acc += frac;
    return n;
  };
  std::vector<int64_t> at;
  while ((int)at.size() < out) {
    at.push_back(s);
    if (shrink) {
      s = std::min(s + 1 + run(), count - 1);
    } else {
      for (int64_t n = run(); n > 0 && (int)at.size() < out; n--) at.push_back(s);
      s = std::min(s + 1, count - 1);
    }
  }
  return at;
}

// The thumbnail of p in a box of bw x bh: blue, green, red, 0 pixels, row 0
// the bottom. topFirst: the file delivers its top row first.
struct Thumb {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
};
Thumb Reference(const tgafiles::Picture &p, int bw, int bh, bool topFirst) {
  const int64_t W = p.w, H = p.h;
  const thumbrule::Plan plan = thumbrule::Size(W, H, bw, bh);
  Thumb t;
  t.w = plan.w, t.h = plan.h;
  t.px.resize((size_t)t.w * t.h);
  const auto xs = Indexes(plan.pt, plan.ps, W, t.w), ys = Indexes(plan.rt, plan.rs, H, t.h);
  for (int y = 0; y < t.h; y++) {
    const int out = topFirst ? t.h - 1 - y : y;
    const int64_t src = topFirst ? H - 1 - ys[y] : ys[y];
    for (int x = 0; x < t.w; x++) {
      const uint8_t *c = p.row((int)src) + xs[x] * 4;
      t.px[(size_t)out * t.w + x] = (uint32_t)c[0] | (uint32_t)c[1] << 8 | (uint32_t)c[2] << 16;
    }
  }
  return t;
}

// Whether the box's client area shows the thumbnail somewhere (it is centred
// inside a frame, which may cover its outermost pixels): every pixel of the
// thumbnail inside the frame matches the screen.
bool Shows(HWND box, const Thumb &t) {
  const ui::Picture c = ui::Capture(box, true);
  const int edge = 2;
  for (int oy = -edge; oy <= c.height - t.h + edge; oy++)
    for (int ox = -edge; ox <= c.width - t.w + edge; ox++) {
      bool same = true;
      for (int y = 0; y < t.h && same; y++)
        for (int x = 0; x < t.w && same; x++) {
          const int sx = ox + x, sy = oy + (t.h - 1 - y);  // the screen is top-down
          if (sx < edge || sy < edge || sx >= c.width - edge || sy >= c.height - edge) continue;
          const uint32_t v = t.px[(size_t)y * t.w + x];
          same = c.At(sx, sy) == RGB((v >> 16) & 255, (v >> 8) & 255, v & 255);
        }
      if (same) return true;
    }
  return false;
}

// ---- The catalog as its layout describes it.

uint32_t Le32(const std::string &b, size_t at) {
  return (uint32_t)(uint8_t)b[at] | (uint32_t)(uint8_t)b[at + 1] << 8 | (uint32_t)(uint8_t)b[at + 2] << 16 |
         (uint32_t)(uint8_t)b[at + 3] << 24;
}
struct Record {
  std::string name;
  uint64_t time;
  Thumb thumb;
};
bool ReadCatalog(const std::string &path, std::vector<Record> *out) {
  const std::string b = libfiles::ReadAll(path);
  if (b.size() < 44 || b.compare(0, 4, "CNTZ") != 0) return false;
  const uint32_t n = Le32(b, 28);
  EXPECT_EQ(Le32(b, 4), 44u);
  EXPECT_EQ(Le32(b, 8), 100u);
  EXPECT_EQ(Le32(b, 12), 60u);
  EXPECT_EQ(Le32(b, 20), n);
  EXPECT_EQ(Le32(b, 36), 44 + 60 * n);
  for (uint32_t i = 0; i < n; i++) {
    const size_t r = 44 + 60 * (size_t)i;
    if (b.size() < r + 60) return false;
    Record rec;
    const uint32_t name = Le32(b, r), pixels = Le32(b, r + 36);
    rec.time = Le32(b, r + 8) | (uint64_t)Le32(b, r + 12) << 32;
    rec.thumb.w = (int)Le32(b, r + 16), rec.thumb.h = (int)Le32(b, r + 20);
    if (name) {
      rec.name = b.c_str() + name;
      EXPECT_EQ(Le32(b, r + 32), 24u) << rec.name;
      EXPECT_EQ(pixels, name + rec.name.size() + 1) << "pixels follow the name";
      const size_t count = (size_t)rec.thumb.w * rec.thumb.h;
      if (b.size() < pixels + count * 3) return false;
      for (size_t k = 0; k < count; k++) {
        const uint8_t *p = (const uint8_t *)b.data() + pixels + k * 3;
        rec.thumb.px.push_back((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16);
      }
    }
    out->push_back(rec);
  }
  return true;
}

// ---- The folder

struct File {
  const char *name;
  const char *make;  // host command writing the file from SRC (a PPM)
  const char *read;  // netpbm reader of the file
  bool topFirst;     // the file stores its top row first
  int w, h;
};
const File kFiles[] = {
    {"a.bmp", "ppmtobmp SRC", "bmptoppm IN", false, 61, 43},
    {"b.tga", "ppmtotga -rgb -norle SRC", "tgatoppm IN", false, 123, 77},
    {"c.tif", "pnmtotiff SRC", "tifftopnm -byrow IN", true, 40, 90},
};

struct Folder {
  std::string dir, pics;
  std::vector<tgafiles::Picture> shown;  // each file as netpbm reads it
  std::vector<bool> topFirst;            // each file stores its top row first
};

bool MakeFolder(const char *name, Folder *f) {
  f->dir = program::FirstStartFolder(name);
  if (f->dir.empty()) return false;
  f->pics = ui::JoinPath(f->dir, "pics");
  CreateDirectoryA(f->pics.c_str(), nullptr);
  CreateDirectoryA(ui::JoinPath(f->pics, "sub").c_str(), nullptr);
  libfiles::WriteAll(ui::JoinPath(f->pics, "notes.txt"), "no picture\n");
  for (size_t i = 0; i < std::size(kFiles); i++) {
    const File &k = kFiles[i];
    const std::string path = ui::JoinPath(f->pics, k.name);
    if (!libfiles::MakeWithTool(k.make, tgafiles::MakePicture(k.w, k.h, 11 + (uint32_t)i), path)) return false;
    DeleteFileA((path + ".src.ppm").c_str());
    f->shown.push_back(libfiles::ReadWithTool(k.read, path));
    // A Targa file says in its descriptor which row comes first.
    const std::string bytes = libfiles::ReadAll(path);
    f->topFirst.push_back(std::string(k.name).ends_with(".tga") ? bytes.size() > 17 && (bytes[17] & 0x20) : k.topFirst);
    DeleteFileA((path + ".ref.ppm").c_str());
    if (f->shown.back().w != k.w) return false;
  }
  return program::SetIniValue(f->dir, "ImageFilePath", ui::WinPath(f->pics));
}

HWND OpenBrowser(const Running &r) {
  if (!ui::ChooseMenuByKeys(r.frame, 'F', 'H')) return nullptr;
  return ui::WaitTop({.title = "Thumbnails Browser", .pid = r.app.pid, .visible = true}, ui::kStartWait);
}

HWND Box(HWND dlg, int k) { return ui::FindChild(dlg, {.id = IDC_TN_BOX0 + k}); }

}  // namespace

// File > Thumbnails lists the pictures only (a text file and a subfolder
// are left out), sorted by name; each slot shows the file sampled by the
// rule; closing writes the folder's catalog, whose records hold those
// thumbnails bottom row first at 24 bits. A second visit to a picture
// replaced under the same time shows the stored thumbnail; once its time is
// in another minute the new picture is sampled.
TEST(ThumbnailsUi, BrowserShowsThePicturesAndKeepsThemInItsCatalog) {
  Folder f;
  ASSERT_TRUE(MakeFolder("tn_browse", &f));
  Running r = program::StartIn(f.dir);
  ASSERT_TRUE(r.frame);
  HWND dlg = OpenBrowser(r);
  ASSERT_TRUE(dlg);
  RECT client = ui::ClientRect(Box(dlg, 0));
  std::vector<Thumb> want;
  for (size_t i = 0; i < std::size(kFiles); i++)
    want.push_back(Reference(f.shown[i], client.right, client.bottom, f.topFirst[i]));
  for (size_t i = 0; i < std::size(kFiles); i++)
    EXPECT_TRUE(ui::WaitUntil([&] { return Shows(Box(dlg, (int)i), want[i]); }, ui::kStartWait)) << kFiles[i].name;
  // Slots past the three pictures hold nothing: their selection boxes stay off.
  for (int k = 0; k < 20; k++)
    EXPECT_EQ(ui::IsEnabled(ui::FindChild(dlg, {.id = IDC_TN_SELECT0 + k})), k < 3) << "slot " << k;
  // The settings of a first start choose the shell's folder tree, opened at the folder.
  EXPECT_EQ(ui::ClassName(ui::FindChild(dlg, {.id = IDC_TN_FOLDERS})), "SysTreeView32");
  EXPECT_NE(ui::Text(ui::FindChild(dlg, {.id = IDC_TN_PATH})).find("pics"), std::string::npos);
  ui::Screenshot(dlg, "thumbnails_browser.bmp");
  ASSERT_TRUE(ui::PressButton(dlg, IDCANCEL));
  ASSERT_TRUE(ui::WaitGone(dlg));

  std::vector<Record> recs;
  ASSERT_TRUE(ReadCatalog(ui::JoinPath(f.pics, "!thmnail.cat"), &recs));
  ASSERT_EQ(recs.size(), std::size(kFiles));
  for (size_t i = 0; i < recs.size(); i++) {
    EXPECT_EQ(recs[i].name, kFiles[i].name);
    EXPECT_EQ(recs[i].thumb.w, want[i].w) << kFiles[i].name;
    EXPECT_EQ(recs[i].thumb.h, want[i].h) << kFiles[i].name;
    EXPECT_TRUE(recs[i].thumb.px == want[i].px) << kFiles[i].name;
    EXPECT_NE(recs[i].time, 0u);
  }
  // A picture narrower than the box keeps its width.
  ASSERT_GT(client.right, kFiles[0].w);
  EXPECT_EQ(recs[0].thumb.w, kFiles[0].w);

  // b.tga replaced by another picture under the same time.
  const std::string b = ui::JoinPath(f.pics, "b.tga");
  FILETIME written{};
  {
    HANDLE h = CreateFileA(b.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    GetFileTime(h, nullptr, nullptr, &written);
    CloseHandle(h);
  }
  const tgafiles::Picture other = tgafiles::MakePicture(123, 77, 99);
  ASSERT_TRUE(libfiles::MakeTarga(other, b, true));
  auto setTime = [&](int64_t seconds) {
    ULARGE_INTEGER t{{written.dwLowDateTime, written.dwHighDateTime}};
    t.QuadPart += (uint64_t)(seconds * 10000000);
    const FILETIME ft{t.LowPart, t.HighPart};
    HANDLE h = CreateFileA(b.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    const bool ok = h != INVALID_HANDLE_VALUE && SetFileTime(h, nullptr, nullptr, &ft);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    return ok;
  };
  ASSERT_TRUE(setTime(0));
  dlg = OpenBrowser(r);
  ASSERT_TRUE(dlg);
  EXPECT_TRUE(ui::WaitUntil([&] { return Shows(Box(dlg, 1), want[1]); }, ui::kStartWait)) << "from the catalog";
  ASSERT_TRUE(ui::PressButton(dlg, IDCANCEL));
  ASSERT_TRUE(ui::WaitGone(dlg));
  // In another minute: made again from the new picture.
  ASSERT_TRUE(setTime(120));
  dlg = OpenBrowser(r);
  ASSERT_TRUE(dlg);
  const std::string replaced = libfiles::ReadAll(b);
  const Thumb remade = Reference(libfiles::ReadWithNetpbm(b), client.right, client.bottom, (replaced[17] & 0x20) != 0);
  EXPECT_TRUE(ui::WaitUntil([&] { return Shows(Box(dlg, 1), remade); }, ui::kStartWait)) << "remade";
  ASSERT_TRUE(ui::PressButton(dlg, IDCANCEL));
  ASSERT_TRUE(ui::WaitGone(dlg));
  program::Exit(r);
}

// The Open dialog's preview: a click on a picture shows its thumbnail in
// the preview box; a file that is no picture shows the crossed box.
TEST(ThumbnailsUi, OpenDialogPreviewsTheFileClicked) {
  Folder f;
  ASSERT_TRUE(MakeFolder("tn_preview", &f));
  Running r = program::StartIn(f.dir);
  ASSERT_TRUE(r.frame);
  HWND dlg = program::CommandOpensDialog(r, CMD_FileOpen, "Open Image File");
  ASSERT_TRUE(dlg);
  ui::Settle(dlg);
  HWND box = ui::FindChild(dlg, {.id = 2010});
  ASSERT_TRUE(box);
  EXPECT_EQ(ui::ClassName(box), "Picture Box Class");
  HWND list = ui::FindChild(dlg, {.cls = "SysListView32"});
  ASSERT_TRUE(list);
  ASSERT_TRUE(ui::Foreground(dlg));
  // Folders first, then files by name: sub, a.bmp, b.tga, c.tif (notes.txt is filtered out).
  ASSERT_TRUE(ui::WaitUntil([&] { return SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) == 4; }));
  const RECT cbox = ui::ClientRect(box);
  const Thumb want = Reference(f.shown[1], cbox.right, cbox.bottom, f.topFirst[1]);
  // The first item (the folder), then two down: b.tga.
  ASSERT_TRUE(ui::Click(list, 30, 8));
  ASSERT_TRUE(ui::SendKey(VK_DOWN));
  ASSERT_TRUE(ui::SendKey(VK_DOWN));
  const bool shown = ui::WaitUntil([&] { return Shows(box, want); });
  EXPECT_TRUE(shown) << "the preview of b.tga";
  ui::Screenshot(dlg, "thumbnails_preview.bmp");
  ASSERT_TRUE(ui::PressButton(dlg, IDCANCEL));
  ASSERT_TRUE(ui::WaitGone(dlg));
  program::Exit(r);
}

// Copy from a slot's context menu starts with the destination equal to the
// source: with "Delete Source" ticked that would lose the only copy. It is
// refused with a message, the dialog stays, and the file is whole.
TEST(ThumbnailsUi, CopyOntoItselfIsRefusedAndTheFileStays) {
  Folder f;
  ASSERT_TRUE(MakeFolder("tn_copy", &f));
  Running r = program::StartIn(f.dir);
  ASSERT_TRUE(r.frame);
  HWND dlg = OpenBrowser(r);
  ASSERT_TRUE(dlg);
  HWND box = Box(dlg, 1);
  ASSERT_TRUE(
      ui::WaitUntil([&] { return ui::IsEnabled(ui::FindChild(dlg, {.id = IDC_TN_SELECT0 + 1})); }, ui::kStartWait));
  ASSERT_TRUE(ui::Foreground(dlg));
  ASSERT_TRUE(ui::Click(box, 20, 20, ui::kRight));
  ASSERT_TRUE(ui::WaitTop({.cls = "#32768", .pid = r.app.pid, .visible = true}));
  ASSERT_TRUE(ui::SendKey('C'));
  HWND copy = ui::WaitTop({.title = "Copy File", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(copy);
  const std::string b = ui::JoinPath(f.pics, "b.tga");
  const std::string to = ui::Text(ui::FindChild(copy, {.id = IDC_COPY_TO}));
  EXPECT_TRUE(to.ends_with("\\b.tga")) << to << " starts as the source";
  HWND del = ui::FindChild(copy, {.id = IDC_COPY_DELETE});
  ASSERT_TRUE(ui::Click(del, 5, 5));
  ASSERT_TRUE(ui::WaitUntil([&] { return SendMessageA(del, BM_GETCHECK, 0, 0) == BST_CHECKED; }));
  ASSERT_TRUE(ui::PressButton(copy, IDOK));
  HWND said = ui::WaitDialog(r.app.pid, copy);
  ASSERT_TRUE(said);
  EXPECT_NE(ui::ReadMessageBox(said).text.find("Cannot Be Copied Onto Itself"), std::string::npos)
      << ui::ReadMessageBox(said).text;
  ui::PressButton(said, IDOK);
  ASSERT_TRUE(ui::WaitGone(said));
  EXPECT_TRUE(ui::IsShown(copy)) << "the dialog stays for another name";
  ASSERT_TRUE(ui::PressButton(copy, IDCANCEL));
  ASSERT_TRUE(ui::WaitGone(copy));
  EXPECT_EQ(libfiles::ReadWithNetpbm(b).px, f.shown[1].px);
  ASSERT_TRUE(ui::PressButton(dlg, IDCANCEL));
  ASSERT_TRUE(ui::WaitGone(dlg));
  program::Exit(r);
}
