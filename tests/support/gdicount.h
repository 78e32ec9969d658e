// Counting the GDI objects, device contexts, bitmaps and menus a module makes
// and has not freed, by pointing entries of its import table at counting
// functions. Wine answers GetGuiResources with 0, so a leak test under wine
// counts this way. Header only; any thread may make or free objects.
#pragma once
#include "platform/win.h"
#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace gdicount {

struct State {
  std::mutex lock;
  // Made and not yet freed, by handle: a window DC comes from a cache, so a
  // leaked one can come back under the same value and be released then.
  std::multiset<uintptr_t> live;
  size_t made = 0;  // everything made since the start
};
inline State &Counts() {
  static State state;
  return state;
}
inline void Made(const void *h) {
  if (!h) return;
  State &s = Counts();
  std::lock_guard<std::mutex> l(s.lock);
  s.live.insert(reinterpret_cast<uintptr_t>(h));
  s.made++;
}
inline void Freed(const void *h, bool ok) {
  if (!ok) return;
  State &s = Counts();
  std::lock_guard<std::mutex> l(s.lock);
  auto at = s.live.find(reinterpret_cast<uintptr_t>(h));
  if (at != s.live.end()) s.live.erase(at);
}
// Objects made and not freed so far, and how many were made at all.
inline size_t Live() {
  std::lock_guard<std::mutex> l(Counts().lock);
  return Counts().live.size();
}
inline size_t MadeSoFar() {
  std::lock_guard<std::mutex> l(Counts().lock);
  return Counts().made;
}

#define GDICOUNT_HOOK(ret, name, params, args, after) \
  inline decltype(&name) o##name;                     \
  inline ret WINAPI h##name params {                  \
    ret r = o##name args;                             \
    after;                                            \
    return r;                                         \
  }
GDICOUNT_HOOK(HDC, CreateCompatibleDC, (HDC dc), (dc), Made(r))
GDICOUNT_HOOK(BOOL, DeleteDC, (HDC dc), (dc), Freed(dc, r))
GDICOUNT_HOOK(HBITMAP, CreateCompatibleBitmap, (HDC dc, int w, int h), (dc, w, h), Made(r))
GDICOUNT_HOOK(HBITMAP, CreateBitmap, (int w, int h, UINT p, UINT b, const void *d), (w, h, p, b, d), Made(r))
GDICOUNT_HOOK(HBITMAP, CreateDIBSection, (HDC dc, const BITMAPINFO *bi, UINT u, void **bits, HANDLE s, DWORD o),
              (dc, bi, u, bits, s, o), Made(r))
GDICOUNT_HOOK(HBITMAP, CreateDIBitmap,
              (HDC dc, const BITMAPINFOHEADER *bh, DWORD i, const void *b, const BITMAPINFO *bi, UINT u),
              (dc, bh, i, b, bi, u), Made(r))
GDICOUNT_HOOK(HBRUSH, CreateSolidBrush, (COLORREF c), (c), Made(r))
GDICOUNT_HOOK(HBRUSH, CreatePatternBrush, (HBITMAP b), (b), Made(r))
GDICOUNT_HOOK(HPEN, CreatePen, (int s, int w, COLORREF c), (s, w, c), Made(r))
GDICOUNT_HOOK(HFONT, CreateFontIndirectA, (const LOGFONTA *f), (f), Made(r))
GDICOUNT_HOOK(HFONT, CreateFontA,
              (int h, int w, int e, int o, int wt, DWORD i, DWORD u, DWORD s, DWORD c, DWORD op, DWORD cp, DWORD q,
               DWORD pf, LPCSTR f),
              (h, w, e, o, wt, i, u, s, c, op, cp, q, pf, f), Made(r))
GDICOUNT_HOOK(HRGN, CreateRectRgn, (int a, int b, int c, int d), (a, b, c, d), Made(r))
GDICOUNT_HOOK(HRGN, CreateRectRgnIndirect, (const RECT *rc), (rc), Made(r))
GDICOUNT_HOOK(HPALETTE, CreatePalette, (const LOGPALETTE *p), (p), Made(r))
GDICOUNT_HOOK(BOOL, DeleteObject, (HGDIOBJ o), (o), Freed(o, r))
GDICOUNT_HOOK(HDC, GetDC, (HWND w), (w), Made(r))
GDICOUNT_HOOK(HDC, GetWindowDC, (HWND w), (w), Made(r))
GDICOUNT_HOOK(int, ReleaseDC, (HWND w, HDC dc), (w, dc), Freed(dc, r != 0))
GDICOUNT_HOOK(HANDLE, LoadImageA, (HINSTANCE m, LPCSTR n, UINT t, int cx, int cy, UINT f), (m, n, t, cx, cy, f),
              Made(r))
GDICOUNT_HOOK(HBITMAP, LoadBitmapA, (HINSTANCE m, LPCSTR n), (m, n), Made(r))
GDICOUNT_HOOK(HMENU, LoadMenuA, (HINSTANCE m, LPCSTR n), (m, n), Made(r))
GDICOUNT_HOOK(HMENU, CreatePopupMenu, (), (), Made(r))
GDICOUNT_HOOK(HMENU, CreateMenu, (), (), Made(r))
GDICOUNT_HOOK(BOOL, DestroyMenu, (HMENU m), (m), Freed(m, r))
#undef GDICOUNT_HOOK

struct Hook {
  const char *name;
  void *replacement;
  void **original;
};
#define GDICOUNT_ENTRY(name) \
  { #name, reinterpret_cast < void *>(h##name), reinterpret_cast < void **>(&o##name) }
inline const Hook kHooks[] = {
    GDICOUNT_ENTRY(CreateCompatibleDC),
    GDICOUNT_ENTRY(DeleteDC),
    GDICOUNT_ENTRY(CreateCompatibleBitmap),
    GDICOUNT_ENTRY(CreateBitmap),
    GDICOUNT_ENTRY(CreateDIBSection),
    GDICOUNT_ENTRY(CreateDIBitmap),
    GDICOUNT_ENTRY(CreateSolidBrush),
    GDICOUNT_ENTRY(CreatePatternBrush),
    GDICOUNT_ENTRY(CreatePen),
    GDICOUNT_ENTRY(CreateFontIndirectA),
    GDICOUNT_ENTRY(CreateFontA),
    GDICOUNT_ENTRY(CreateRectRgn),
    GDICOUNT_ENTRY(CreateRectRgnIndirect),
    GDICOUNT_ENTRY(CreatePalette),
    GDICOUNT_ENTRY(DeleteObject),
    GDICOUNT_ENTRY(GetDC),
    GDICOUNT_ENTRY(GetWindowDC),
    GDICOUNT_ENTRY(ReleaseDC),
    GDICOUNT_ENTRY(LoadImageA),
    GDICOUNT_ENTRY(LoadBitmapA),
    GDICOUNT_ENTRY(LoadMenuA),
    GDICOUNT_ENTRY(CreatePopupMenu),
    GDICOUNT_ENTRY(CreateMenu),
    GDICOUNT_ENTRY(DestroyMenu),
};
#undef GDICOUNT_ENTRY

// Points the module's imports of the hooked functions at the counting ones
// and returns the names it found. Counting starts at the first call; a
// second call for the same module changes nothing.
inline std::set<std::string> PatchImports(HMODULE module) {
  std::set<std::string> patched;
  auto base = reinterpret_cast<BYTE *>(module);
  auto dos = reinterpret_cast<IMAGE_DOS_HEADER *>(base);
  auto nt = reinterpret_cast<IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY &dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (!dir.VirtualAddress) return patched;
  for (auto imp = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR *>(base + dir.VirtualAddress); imp->Name; ++imp) {
    auto names = reinterpret_cast<IMAGE_THUNK_DATA *>(
        base + (imp->OriginalFirstThunk ? imp->OriginalFirstThunk : imp->FirstThunk));
    auto slots = reinterpret_cast<IMAGE_THUNK_DATA *>(base + imp->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      auto byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME *>(base + names->u1.AddressOfData);
      const char *name = reinterpret_cast<const char *>(byName->Name);
      for (const Hook &h : kHooks) {
        if (strcmp(h.name, name) != 0) continue;
        patched.insert(name);
        // Already counting: the slot's function is ours, not the original.
        if (slots->u1.Function == reinterpret_cast<ULONG_PTR>(h.replacement)) continue;
        DWORD old;
        VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old);
        *h.original = reinterpret_cast<void *>(slots->u1.Function);
        slots->u1.Function = reinterpret_cast<ULONG_PTR>(h.replacement);
        VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
      }
    }
  }
  return patched;
}

}  // namespace gdicount
