// The shell folder tree of the Thumbnails Browser's tree form: the shell's
// namespace from the desktop down, folders enumerated at their first
// expansion, opened down to the browser's folder at start, the shell's own
// context menu on a right click. User-interface thread; one tree at a time.
#include "queue/browser/foldertree.h"
#include "core/runtime/runtime.h"
#include <commctrl.h>
#include <shlobj.h>
#include <cstring>

namespace {

// The parameter of every tree item.
struct FolderTreeNode {
  // A node owns one reference to parent, both lists and its own memory. FolderTreeExpand takes
  // them and the TVN_DELETEITEMA case gives them back, so an item's node is valid exactly as long
  // as the item.
  IShellFolder *parent;  // held
  ITEMIDLIST *item;      // one level
  ITEMIDLIST *absolute;  // the parent's absolute list and the item
};

// Shared by FolderTreeInit and the notifications its own tree messages set off, which arrive
// before those messages return.
struct TreeState {
  char target[MAX_PATH];
  int command;
  // The deepest item so far whose path is the target or a folder above it.
  HTREEITEM found;
  // While filling, FolderTreeExpand opens the items on the way to the target; while selecting,
  // TVN_ITEMEXPANDINGA enumerates nothing.
  bool filling, selecting;
} s_t;

IMalloc *ShellMalloc() {
  static IMalloc *m = nullptr;
  // A failure is not remembered: m stays null and the next call asks again.
  if (!m) SHGetMalloc(&m);
  return m;
}

const ITEMIDLIST *NextItemId(const ITEMIDLIST *p) { return (const ITEMIDLIST *)((const BYTE *)p + p->mkid.cb); }

UINT ItemIdListSize(const ITEMIDLIST *p) {
  if (!p) return 0;
  // The closing zero length takes 2 bytes, so items of 20 and 30 bytes give 2 + 20 + 30 = 52.
  UINT n = 2;
  for (; p->mkid.cb; p = NextItemId(p)) n += p->mkid.cb;
  return n;
}

ITEMIDLIST *ShellAllocZero(UINT size) {
  void *p = ShellMalloc() ? ShellMalloc()->Alloc(size) : nullptr;
  if (p) std::memset(p, 0, size);
  return (ITEMIDLIST *)p;
}

ITEMIDLIST *ConcatItemIdLists(const ITEMIDLIST *a, const ITEMIDLIST *b) {
  // The first list loses its terminator and the second brings its own: sizes 52 and 32 give 50 +
  // 32 = 82 bytes. A null first list gives a plain copy of the second, which is how the desktop's
  // children get their absolute lists.
  const UINT na = a ? ItemIdListSize(a) - 2 : 0, nb = ItemIdListSize(b);
  ITEMIDLIST *p = ShellAllocZero(na + (nb ? nb : 2));
  if (!p) return nullptr;
  if (na) std::memcpy(p, a, na);
  if (nb) std::memcpy((BYTE *)p + na, b, nb);
  return p;
}

ITEMIDLIST *CopyFirstItemId(const ITEMIDLIST *p) {
  // The 2 extra bytes stay zero and end the one-item list.
  ITEMIDLIST *c = ShellAllocZero(p->mkid.cb + 2);
  if (c) std::memcpy(c, p, p->mkid.cb);
  return c;
}

void GetItemDisplayName(IShellFolder *folder, const ITEMIDLIST *item, char *out) {
  // The buffer must hold MAX_PATH characters; it stays empty when the folder gives no name.
  out[0] = 0;
  STRRET s;
  if (FAILED(folder->GetDisplayNameOf(item, SHGDN_NORMAL, &s))) return;
  switch (s.uType) {
    case STRRET_WSTR:
      WideCharToMultiByte(CP_ACP, 0, s.pOleStr, -1, out, MAX_PATH, nullptr, nullptr);
      // The folder allocated this string with the shell's allocator and the caller has to free it.
      ShellMalloc()->Free(s.pOleStr);
      break;
    // Here the name lies inside the item itself, uOffset bytes from its start.
    case STRRET_OFFSET: CopyText(out, MAX_PATH, (const char *)item + s.uOffset); break;
    case STRRET_CSTR: CopyText(out, MAX_PATH, s.cStr); break;
  }
}

int Icon(const ITEMIDLIST *absolute, UINT extra) {
  SHFILEINFOA fi = {};
  // With SHGFI_PIDL the first argument is an item list instead of a path, and it has to be the
  // absolute one.
  SHGetFileInfoA((const char *)absolute, 0, &fi, sizeof fi, SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | extra);
  return fi.iIcon;
}

// Adds the folders directly below one folder. During the first fill it recurses: TVM_EXPAND on a
// new item sends TVN_ITEMEXPANDINGA, whose handler binds that item's folder and calls this again,
// before the loop here goes on to the next sibling.
void FolderTreeExpand(HWND tree, IShellFolder *folder, const ITEMIDLIST *absolute, HTREEITEM parentItem) {
  // With the mouse captured no WM_SETCURSOR arrives to replace the wait cursor.
  SetCapture(tree);
  HCURSOR keep = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  IEnumIDList *items = nullptr;
  // Non-folders are asked for too; the SFGAO_FOLDER test below decides what enters the tree.
  if (SUCCEEDED(folder->EnumObjects(GetParent(tree), SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, &items)) && items) {
    HTREEITEM last = TVI_FIRST;
    ITEMIDLIST *item = nullptr;
    ULONG got = 0;
    while (items->Next(1, &item, &got) == S_OK && got == 1) {
      // On input these are the attributes asked about, on return the ones the item has.
      ULONG attributes = SFGAO_FOLDER | SFGAO_HASSUBFOLDER;
      const ITEMIDLIST *one = item;
      if (SUCCEEDED(folder->GetAttributesOf(1, &one, &attributes)) && (attributes & SFGAO_FOLDER)) {
        FolderTreeNode *node = (FolderTreeNode *)ShellAllocZero(sizeof(FolderTreeNode));
        if (node) {
          node->parent = folder;
          // The caller releases its folder after this call, so each node needs a reference of its
          // own.
          folder->AddRef();
          node->item = CopyFirstItemId(item);
          node->absolute = ConcatItemIdLists(absolute, item);
          char name[MAX_PATH];
          GetItemDisplayName(folder, item, name);
          TVINSERTSTRUCTA ins = {};
          ins.hParent = parentItem;
          ins.hInsertAfter = last;
          ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
          ins.item.pszText = name;
          ins.item.iImage = Icon(node->absolute, 0);
          ins.item.iSelectedImage = Icon(node->absolute, SHGFI_OPENICON);
          // Shows the expand button without enumerating the level below.
          ins.item.cChildren = (attributes & SFGAO_HASSUBFOLDER) ? 1 : 0;
          ins.item.lParam = (LPARAM)node;
          HTREEITEM added = (HTREEITEM)SendMessageA(tree, TVM_INSERTITEMA, 0, (LPARAM)&ins);
          if (added) last = added;
          if (added && s_t.filling) {
            char path[MAX_PATH];
            if (parentItem == TVI_ROOT) {
              // Top-level items are opened without comparing paths, since the drives lie below an
              // item that has no file path.
              SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, (LPARAM)added);
            } else if (node->absolute && SHGetPathFromIDListA(node->absolute, path) && path[0]) {
              const size_t n = std::strlen(path);
              if (_strnicmp(s_t.target, path, n) == 0 &&
                  (s_t.target[n] == 0 || s_t.target[n] == '\\' || path[n - 1] == '\\')) {
                s_t.found = added;
                // Ending the fill stops the search in the enclosing loops too, while they still
                // insert their remaining siblings.
                if (s_t.target[n] == 0)
                  s_t.filling = false;
                else
                  SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, (LPARAM)added);
              }
            }
          }
        }
      }
      ShellMalloc()->Free(item);
    }
    items->Release();
  }
  SetCursor(keep);
  ReleaseCapture();
}

int CALLBACK CompareTreeItems(LPARAM a, LPARAM b, LPARAM) {
  const FolderTreeNode *x = (const FolderTreeNode *)a, *y = (const FolderTreeNode *)b;
  if (!x || !y || !x->parent) return 0;
  const HRESULT r = x->parent->CompareIDs(0, x->item, y->item);
  // The order is a signed 16-bit number in the code part of the result: 0xFFFF must become -1, not
  // 65535.
  return FAILED(r) ? 0 : (short)HRESULT_CODE(r);
}

void FolderTreeContextMenu(HWND tree, IShellFolder *folder, const ITEMIDLIST *item, POINT at) {
  IContextMenu *menu = nullptr;
  const ITEMIDLIST *one = item;
  HRESULT r = folder->GetUIObjectOf(tree, 1, &one, __uuidof(IContextMenu), nullptr, (void **)&menu);
  if (FAILED(r) || !menu) {
    ErrorBox(tree, nullptr, MB_ICONHAND, "GetUIObjectOf failed! retval=%lx", (unsigned long)r);
    return;
  }
  HMENU popup = CreatePopupMenu();
  // Command ids start at 1 so that 0 from TrackPopupMenu can mean nothing was chosen.
  if (popup && SUCCEEDED(menu->QueryContextMenu(popup, 0, 1, 0x7FFF, CMF_EXPLORE))) {
    const int chosen = TrackPopupMenu(popup, TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y, 0, tree, nullptr);
    if (chosen > 0) {
      CMINVOKECOMMANDINFO info = {};
      info.cbSize = sizeof info;
      info.hwnd = tree;
      // The verb is an offset from the first id: item 5 is verb 4.
      info.lpVerb = MAKEINTRESOURCEA(chosen - 1);
      info.nShow = SW_SHOWNORMAL;
      r = menu->InvokeCommand(&info);
      if (FAILED(r)) ErrorBox(tree, nullptr, MB_ICONHAND, "InvokeCommand failed! retval=%lx", (unsigned long)r);
    }
  }
  if (popup) DestroyMenu(popup);
  menu->Release();
}

}  // namespace

int FolderTreeAvailable() { return 1; }

int FolderTreeInit(HWND tree, const char *folder, int command) {
  if (folder) {
    CopyText(s_t.target, sizeof s_t.target, folder);
    const size_t n = std::strlen(s_t.target);
    if (n >= 2 && s_t.target[n - 1] == '\\' && s_t.target[n - 2] != ':') s_t.target[n - 1] = 0;
  }
  s_t.command = command;
  SHFILEINFOA fi = {};
  HIMAGELIST icons = (HIMAGELIST)SHGetFileInfoA("C:\\", 0, &fi, sizeof fi, SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
  SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, (LPARAM)icons);
  IShellFolder *desktop = nullptr;
  if (FAILED(SHGetDesktopFolder(&desktop)) || !desktop) return 0;
  // Each removed item sends TVN_DELETEITEMA, which frees its node.
  SendMessageA(tree, TVM_DELETEITEM, 0, (LPARAM)TVI_ROOT);
  s_t.found = nullptr;
  s_t.filling = true;
  FolderTreeExpand(tree, desktop, nullptr, TVI_ROOT);
  // filling is cleared early just by an exact match; if it is still set, found is at best a folder
  // above the target.
  const bool exact = s_t.found && !s_t.filling;
  s_t.filling = false;
  // Selecting or showing an item expands its parents, which are already filled.
  s_t.selecting = true;
  if (exact)
    SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, (LPARAM)s_t.found);
  else if (s_t.found)
    SendMessageA(tree, TVM_ENSUREVISIBLE, 0, (LPARAM)s_t.found);
  s_t.selecting = false;
  desktop->Release();
  return exact ? 1 : 0;
}

LRESULT FolderTreeNotify(HWND dialog, NMHDR *n) {
  if (!n) return 0;
  HWND tree = n->hwndFrom;
  NMTREEVIEWA *tv = (NMTREEVIEWA *)n;
  switch (n->code) {
    case TVN_ITEMEXPANDINGA: {
      FolderTreeNode *node = (FolderTreeNode *)tv->itemNew.lParam;
      // TVIS_EXPANDEDONCE marks a level that was enumerated before; enumerating again would double
      // its items.
      if (s_t.selecting || !node || (tv->itemNew.state & TVIS_EXPANDEDONCE)) break;
      IShellFolder *folder = nullptr;
      if (SUCCEEDED(node->parent->BindToObject(node->item, nullptr, __uuidof(IShellFolder), (void **)&folder)) &&
          folder) {
        FolderTreeExpand(tree, folder, node->absolute, tv->itemNew.hItem);
        TVSORTCB sort = {tv->itemNew.hItem, CompareTreeItems, 0};
        SendMessageA(tree, TVM_SORTCHILDRENCB, 0, (LPARAM)&sort);
        folder->Release();
      }
      break;
    }
    case TVN_DELETEITEMA: {
      FolderTreeNode *node = (FolderTreeNode *)tv->itemOld.lParam;
      if (!node) break;
      if (node->parent) node->parent->Release();
      ShellMalloc()->Free(node->item);
      ShellMalloc()->Free(node->absolute);
      ShellMalloc()->Free(node);
      break;
    }
    case TVN_SELCHANGEDA: {
      // Static because the dialog receives the pointer as lParam.
      static char path[MAX_PATH];
      FolderTreeNode *node = (FolderTreeNode *)tv->itemNew.lParam;
      // Items without a file system path, such as virtual folders, send nothing.
      if (node && node->absolute && SHGetPathFromIDListA(node->absolute, path) && path[0])
        SendMessageA(dialog, WM_COMMAND, s_t.command, (LPARAM)path);
      break;
    }
    case NM_RCLICK: {
      TVHITTESTINFO hit = {};
      GetCursorPos(&hit.pt);
      POINT screen = hit.pt;
      ScreenToClient(tree, &hit.pt);
      HTREEITEM item = (HTREEITEM)SendMessageA(tree, TVM_HITTEST, 0, (LPARAM)&hit);
      // A click beside the label, on the icon or the indent, opens no menu.
      if (!item || !(hit.flags & TVHT_ONITEMLABEL)) break;
      TVITEMA ti = {};
      ti.mask = TVIF_PARAM;
      ti.hItem = item;
      if (SendMessageA(tree, TVM_GETITEMA, 0, (LPARAM)&ti) && ti.lParam) {
        FolderTreeNode *node = (FolderTreeNode *)ti.lParam;
        FolderTreeContextMenu(tree, node->parent, node->item, screen);
      }
      break;
    }
  }
  return 0;
}
