// SPDX-License-Identifier: MIT
#pragma once

// Our implementation of the part of the Windows API that the library calls,
// for posix hosts. Names, signatures, constants, results and last-error codes
// are those of Windows; each function's banner in the sources says where it
// differs on purpose. Only what the library uses is here.
//
// All of it lives in namespace selvane::win32 and none of it is a macro, so
// a program that links the library keeps the global namespace and the
// preprocessor to itself; the library's own sources see these names through
// selvane/platform/win32api.hpp. Where Windows has a macro (TRUE, FALSE,
// MAKEINTRESOURCEW, INVALID_HANDLE_VALUE, ...) this has a constant or a
// function of the same name. Windows' calling-convention markers (WINAPI,
// CALLBACK) have no counterpart: the library writes SELVANE_STDCALL.

#include <cstddef>
#include <cstdint>

#include "selvane/core/handles.hpp"

namespace selvane::win32 {

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using UINT = std::uint32_t;
using INT = std::int32_t;
using SHORT = std::int16_t;
using ATOM = std::uint16_t;
using WCHAR = char16_t;
using CHAR = char;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPBOOL = BOOL*;
using LPCCH = const char*;
using LPCWCH = const WCHAR*;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using WPARAM = message_wparam;
using LPARAM = message_lparam;
using LRESULT = message_result;
using HANDLE = file_handle;
using PHANDLE = HANDLE*;
using PDWORD = DWORD*;

// Handles are distinct types, as with STRICT on Windows; those that the
// library's interface carries are its own handle types.
using HWND = window_handle;
using HMENU = menu_handle;
using HDC = device_context;
// Declared but never defined, so a handle of this kind can be passed around and compared but not
// dereferenced. It converts to HGDIOBJ by itself; the way back needs a cast.
struct HBITMAP__;
using HBITMAP = HBITMAP__*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
struct HICON__;
using HICON = HICON__*;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
using HMODULE = HINSTANCE;
using HCURSOR = HICON;
using HGDIOBJ = void*;

// BOOL is an int and any value but 0 counts as true, so test results against FALSE: a result of 2
// is true yet differs from TRUE.
inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

using RECT = packed_rect;
using LPRECT = RECT*;

struct POINT {
  LONG x;
  LONG y;
};

// GDI bitmaps.
struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  // Bytes from one row to the next, padding included. In a DIB section rows are padded to 4 bytes:
  // 10 pixels of 24 bits take 30 bytes and occupy 32.
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  // GetObjectW gives the pixels' address here for a DIB section and null for a bitmap made by
  // CreateBitmap.
  LPVOID bmBits;
};

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  // The sign gives the row order: positive means the bottom row comes first in memory, negative
  // the top row.
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
// Six 4-byte fields follow the first 16 bytes, 16 + 24 = 40, with no padding. Callers put this
// size in biSize, and pixel code relies on the layout.
static_assert(sizeof(BITMAPINFOHEADER) == 40);

// Blue comes first in memory, so a colour read as a little-endian DWORD is 0x00RRGGBB.
struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  // Stands for a table of varying length: with more than one colour, the caller allocates room
  // past the end of the struct.
  RGBQUAD bmiColors[1];
};
using LPBITMAPINFO = BITMAPINFO*;

using WNDPROC = window_procedure;
using WNDENUMPROC = BOOL(SELVANE_STDCALL*)(HWND, LPARAM);

struct COPYDATASTRUCT {
  ULONG_PTR dwData;
  // Counts bytes, not characters: u"ab" with its terminator is 3 units, so 6.
  DWORD cbData;
  // The receiver may read this only while it handles the message; whatever it needs later it must
  // copy.
  LPVOID lpData;
};
using PCOPYDATASTRUCT = COPYDATASTRUCT*;

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  // Milliseconds in 32 bits wrap after about 49.7 days, so compare two times by their unsigned
  // difference, not by which is larger.
  DWORD time;
  POINT pt;
};
using LPMSG = MSG*;

using GUID = packed_guid;

// 100-nanosecond intervals since 1601-01-01 00:00 UTC, in two halves.
using FILETIME = packed_file_time;

struct WNDCLASSEXW {
  // The caller sets this to sizeof(WNDCLASSEXW) before registering; a wrong size makes the
  // registration fail.
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
  HICON hIconSm;
};

// Has the fields of WNDCLASSEXW in the same order but without cbSize and hIconSm, so offsets
// differ and one cannot be cast to the other.
struct WNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
};

// The fields are the parameters of CreateWindowExW in reverse order, hence cy before cx and y
// before x.
struct CREATESTRUCTW {
  // Carries the `param` argument of CreateWindowExW, the usual way to hand an object's address to
  // the window procedure.
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  // Signed, although the style constants are DWORD: a style with WS_POPUP reads as negative here,
  // so convert before comparing.
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
};

// Window messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
// The length leaves out the terminator, while the capacity given with WM_GETTEXT includes it:
// "abc" has length 3 and needs 4 units.
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_CLOSE = 0x0010;
// Must be sent and never posted, as the data it points to lives only as long as the sender waits.
constexpr UINT WM_COPYDATA = 0x004A;
// Arrives before WM_CREATE; a result of FALSE stops the creation. Code that keeps an object's
// address in GWLP_USERDATA must expect messages before that address is set.
constexpr UINT WM_NCCREATE = 0x0081;
// The last message a window gets, after WM_DESTROY, so state that the procedure still uses is
// released here.
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_UNINITMENUPOPUP = 0x0125;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
// The high word of wParam is a signed distance: one notch back is -120, which HIWORD returns as
// 65416 until it is cast to SHORT.
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_XBUTTONDOWN = 0x020B;
constexpr UINT WM_XBUTTONUP = 0x020C;
constexpr UINT WM_XBUTTONDBLCLK = 0x020D;
constexpr UINT WM_ENTERMENULOOP = 0x0211;
constexpr UINT WM_EXITMENULOOP = 0x0212;
constexpr UINT WM_USER = 0x0400;

// Virtual keys.
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
// Contains the WS_BORDER bit, so a nonzero `style & WS_CAPTION` does not prove a caption; compare
// the masked value with WS_CAPTION.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
// Adds up to 0x00CF0000. WS_OVERLAPPED is 0 and so contributes nothing and cannot be tested for.
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// Class styles.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;

// System colours; a class brush is the colour index plus one.
constexpr int COLOR_BTNFACE = 15;

// Resource ids given in place of a name, and the standard cursors.
inline LPWSTR MAKEINTRESOURCEW(WORD id) { return reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(id)); }
// The pointer is just the number 32512 and must not be dereferenced. A cast from integer to
// pointer is no constant expression, so this is const and not constexpr.
inline const LPWSTR IDC_ARROW = MAKEINTRESOURCEW(32512);

// PeekMessageW and MsgWaitForMultipleObjects.
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr DWORD QS_ALLINPUT = 0x04FF;
constexpr DWORD INFINITE = 0xFFFFFFFF;
// The base of a range: the result for handle i is WAIT_OBJECT_0 + i, and MsgWaitForMultipleObjects
// answers WAIT_OBJECT_0 + count when input is waiting.
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
// Has the same value as INFINITE, but one is a result and the other a timeout.
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

// The smallest int, -2147483648, so no real coordinate or size collides with it.
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);
inline const HWND HWND_MESSAGE = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-3));

// Negative indexes name the window's own fields; indexes from 0 up address the extra bytes asked
// for with cbWndExtra.
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_ID = -12;
// Holds a pointer-sized value: use the LongPtr functions, as GetWindowLongW returns only 32 bits
// and would cut an address on a 64-bit host.
constexpr int GWLP_USERDATA = -21;
constexpr int GWLP_WNDPROC = -4;

// Menu item flags.
constexpr UINT MF_STRING = 0x00000000;
// Several of these flags are 0 and mean that an opposite bit is absent: test for MF_BYPOSITION,
// MF_GRAYED or MF_CHECKED, since masking with a 0 flag tells nothing.
constexpr UINT MF_BYCOMMAND = 0x00000000;
constexpr UINT MF_ENABLED = 0x00000000;
constexpr UINT MF_UNCHECKED = 0x00000000;
constexpr UINT MF_GRAYED = 0x00000001;
constexpr UINT MF_DISABLED = 0x00000002;
constexpr UINT MF_CHECKED = 0x00000008;
// Makes AppendMenuW take its id argument as a submenu handle, which is why that parameter is
// pointer-sized.
constexpr UINT MF_POPUP = 0x00000010;
constexpr UINT MF_BYPOSITION = 0x00000400;
constexpr UINT MF_SEPARATOR = 0x00000800;
constexpr UINT MF_DEFAULT = 0x00001000;

// Menu item types, states and the fields of MENUITEMINFOW.
constexpr UINT MFT_STRING = 0x00000000;
constexpr UINT MFT_BITMAP = 0x00000004;
constexpr UINT MFT_MENUBARBREAK = 0x00000020;
constexpr UINT MFT_MENUBREAK = 0x00000040;
constexpr UINT MFT_OWNERDRAW = 0x00000100;
constexpr UINT MFT_RADIOCHECK = 0x00000200;
constexpr UINT MFT_SEPARATOR = 0x00000800;
constexpr UINT MFT_RIGHTORDER = 0x00002000;
constexpr UINT MFT_RIGHTJUSTIFY = 0x00004000;
constexpr UINT MFS_ENABLED = 0x00000000;
// Equals MF_GRAYED | MF_DISABLED, 1 | 2 = 3, and MFS_DISABLED is the same value, so item states do
// not tell the two apart.
constexpr UINT MFS_GRAYED = 0x00000003;
constexpr UINT MFS_DISABLED = 0x00000003;
constexpr UINT MFS_CHECKED = 0x00000008;
constexpr UINT MFS_HILITE = 0x00000080;
constexpr UINT MFS_DEFAULT = 0x00001000;
constexpr UINT MIIM_STATE = 0x00000001;
constexpr UINT MIIM_ID = 0x00000002;
constexpr UINT MIIM_SUBMENU = 0x00000004;
constexpr UINT MIIM_CHECKMARKS = 0x00000008;
constexpr UINT MIIM_TYPE = 0x00000010;
constexpr UINT MIIM_DATA = 0x00000020;
constexpr UINT MIIM_STRING = 0x00000040;
constexpr UINT MIIM_BITMAP = 0x00000080;
constexpr UINT MIIM_FTYPE = 0x00000100;

struct MENUITEMINFOW {
  UINT cbSize;
  // The MIIM_ bits say which fields a call reads or fills; the others are not to be relied on.
  UINT fMask;
  UINT fType;
  UINT fState;
  UINT wID;
  HMENU hSubMenu;
  HBITMAP hbmpChecked;
  HBITMAP hbmpUnchecked;
  ULONG_PTR dwItemData;
  LPWSTR dwTypeData;
  // For a read, goes in as the buffer's capacity with terminator and comes back as the length
  // without it. After a measuring call with null dwTypeData, add 1: a text of 5 needs 6.
  UINT cch;
  HBITMAP hbmpItem;
};
using LPMENUITEMINFOW = MENUITEMINFOW*;

// TrackPopupMenu flags.
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_VERTICAL = 0x0040;
constexpr UINT TPM_NONOTIFY = 0x0080;
// The result becomes the chosen command's id, with 0 for a dismissed menu, so no item should have
// the id 0.
constexpr UINT TPM_RETURNCMD = 0x0100;

// GDI object types and bitmap formats.
constexpr DWORD OBJ_BITMAP = 7;
constexpr DWORD OBJ_MEMDC = 10;
constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr DWORD SRCCOPY = 0x00CC0020;

// Last-error codes.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD NO_ERROR = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
// Here the folder is missing, not the file itself; profile_writer_lock reports it when open fails
// with ENOENT or ENOTDIR.
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;
constexpr DWORD ERROR_WRITE_FAULT = 29;
constexpr DWORD ERROR_READ_FAULT = 30;
constexpr DWORD ERROR_GEN_FAILURE = 31;
// Also what profile_writer_lock reports when another writer keeps the lock past the deadline.
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_NEGATIVE_SEEK = 131;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_FILE_TOO_LARGE = 223;
constexpr DWORD ERROR_INVALID_DATA = 13;
constexpr DWORD ERROR_BAD_LENGTH = 24;
// Process tokens and privileges.
struct LUID {
  DWORD LowPart;
  LONG HighPart;
};
using PLUID = LUID*;

struct LUID_AND_ATTRIBUTES {
  LUID Luid;
  DWORD Attributes;
};

struct TOKEN_PRIVILEGES {
  DWORD PrivilegeCount;
  // Like bmiColors, the first of PrivilegeCount entries; more than one needs a larger allocation.
  LUID_AND_ATTRIBUTES Privileges[1];
};
using PTOKEN_PRIVILEGES = TOKEN_PRIVILEGES*;

constexpr DWORD TOKEN_QUERY = 0x0008;
constexpr DWORD TOKEN_ADJUST_PRIVILEGES = 0x0020;
constexpr DWORD SE_PRIVILEGE_ENABLED = 0x00000002;

// ExitWindowsEx flags.
constexpr UINT EWX_LOGOFF = 0x00000000;
constexpr UINT EWX_SHUTDOWN = 0x00000001;
constexpr UINT EWX_REBOOT = 0x00000002;
constexpr UINT EWX_FORCE = 0x00000004;
constexpr UINT EWX_POWEROFF = 0x00000008;
constexpr UINT EWX_FORCEIFHUNG = 0x00000010;

// Failure of CreateFileW is this value and not null, so a null test would miss it.
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));

constexpr DWORD ERROR_CALL_NOT_IMPLEMENTED = 120;
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_NO_SUCH_PRIVILEGE = 1313;
constexpr DWORD ERROR_PRIVILEGE_NOT_HELD = 1314;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_FLAGS = 1004;
constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_INVALID_MENU_HANDLE = 1401;
constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
constexpr DWORD ERROR_MENU_ITEM_NOT_FOUND = 1456;

constexpr WORD LOWORD(DWORD_PTR value) { return static_cast<WORD>(value & 0xFFFF); }
// The result is unsigned: a coordinate of -1 comes out as 65535 and needs a cast to SHORT.
constexpr WORD HIWORD(DWORD_PTR value) { return static_cast<WORD>((value >> 16) & 0xFFFF); }
// Widening to DWORD before the shift keeps a high word of 0x8000 or more out of an int's sign bit.
// MAKELPARAM(3, 5) is 0x00050003.
constexpr LPARAM MAKELPARAM(WORD low, WORD high) {
  return static_cast<LPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}
constexpr WPARAM MAKEWPARAM(WORD low, WORD high) {
  return static_cast<WPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}

// Code pages.
constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x00000400;

// Locales and case mapping.
struct NLSVERSIONINFO;
using LPNLSVERSIONINFO = NLSVERSIONINFO*;
inline constexpr LPCWSTR LOCALE_NAME_INVARIANT = u"";
constexpr DWORD LCMAP_LOWERCASE = 0x00000100;

// Errors.
DWORD GetLastError();
// Clear the code with this before a call whose valid result may be 0, such as SetWindowLongPtrW,
// so that a later nonzero code shows a failure.
void SetLastError(DWORD code);

// Files.
constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD FILE_SHARE_READ = 0x00000001;
constexpr DWORD FILE_SHARE_WRITE = 0x00000002;
constexpr DWORD FILE_SHARE_DELETE = 0x00000004;
// Dispositions are plain values from 1 to 5, not bits, so just one is passed. This one fails when
// the file exists, while CREATE_ALWAYS empties it.
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
// Has every bit set, so a missing file would pass a test for FILE_ATTRIBUTE_DIRECTORY; compare
// with this value first.
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
// Can also be the true low half of a size, as for a file of 4294967295 bytes; GetLastError tells
// the cases apart.
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x00000001;
constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x00000002;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x00000008;

struct SECURITY_ATTRIBUTES;
// Windows keeps Offset and OffsetHigh in a union with a pointer; the layout
// is the same, and the layer reads only the offset.
struct OVERLAPPED {
  ULONG_PTR Internal;
  ULONG_PTR InternalHigh;
  // The low half of the position, which is OffsetHigh * 2^32 + Offset.
  DWORD Offset;
  DWORD OffsetHigh;
  HANDLE hEvent;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
using LPOVERLAPPED = OVERLAPPED*;
using LPDWORD = DWORD*;
using PLONG = LONG*;

HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share_mode, LPSECURITY_ATTRIBUTES security,
                   DWORD disposition, DWORD flags, HANDLE template_file);
// At the end of the file the call succeeds with a count of 0, so a read loop must check the count
// as well as the result.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD read, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD written, LPOVERLAPPED overlapped);
DWORD GetFileSize(HANDLE file, LPDWORD size_high);
// With a null `distance_high` the distance is a signed 32-bit number; moves beyond 2 GiB need the
// high half, which also receives that of the new position.
DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distance_high, DWORD method);
BOOL FlushFileBuffers(HANDLE file);
BOOL CloseHandle(HANDLE handle);
BOOL DeleteFileW(LPCWSTR name);
BOOL MoveFileExW(LPCWSTR existing, LPCWSTR replacement, DWORD flags);
DWORD GetFileAttributesW(LPCWSTR name);
BOOL SetFileAttributesW(LPCWSTR name, DWORD attributes);

// Private-profile (INI) files.
UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT default_value, LPCWSTR file_name);
// A null section lists the section names and a null key the section's keys, each name ended by a
// null and the list by one more.
DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR default_value, LPWSTR buffer,
                               DWORD capacity, LPCWSTR file_name);
// A null value deletes the key and a null key the whole section, the two cases edit_profile takes
// as absent optionals.
BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file_name);
DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR buffer, DWORD capacity, LPCWSTR file_name);
BOOL GetPrivateProfileStructW(LPCWSTR section, LPCWSTR key, LPVOID data, UINT size, LPCWSTR file_name);
BOOL WritePrivateProfileStructW(LPCWSTR section, LPCWSTR key, LPVOID data, UINT size,
                                LPCWSTR file_name);

// Code page conversion: the ANSI code page is Windows-1252; UTF-8 is
// converted too, under the rules Windows gives it.
UINT GetACP();
// A capacity of 0 asks for the needed length. A source length of -1 reads up to the terminator and
// counts it: "abc" gives 4, but 3 with length 3.
int MultiByteToWideChar(UINT code_page, DWORD flags, LPCCH source, int source_length,
                        LPWSTR destination, int destination_capacity);
int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWCH source, int source_length,
                        LPSTR destination, int destination_capacity, LPCCH default_char,
                        LPBOOL used_default_char);

// Lower case by Windows's file-system rules, in the invariant locale.
int LCMapStringEx(LPCWSTR locale_name, DWORD map_flags, LPCWSTR source, int source_length, LPWSTR destination,
                  int destination_capacity, LPNLSVERSIONINFO version, LPVOID reserved, LPARAM sort_handle);

// Kernel objects.
BOOL CloseHandle(HANDLE object);
HANDLE GetCurrentProcess();
DWORD GetCurrentProcessId();

// Modules.
HMODULE GetModuleHandleW(LPCWSTR module_name);
// A path that does not fit is cut and the result equals `capacity`, so callers retry with a larger
// buffer.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD capacity);

// Window classes and windows.
ATOM RegisterClassExW(const WNDCLASSEXW* window_class);
ATOM RegisterClassW(const WNDCLASSW* window_class);
BOOL UnregisterClassW(LPCWSTR class_name, HINSTANCE instance);
BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR class_name, WNDCLASSW* window_class);
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR cursor_name);
// The window procedure runs before this returns, so it cannot depend on the caller having stored
// the handle.
HWND CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR window_name, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
HWND GetParent(HWND window);
LRESULT SendMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Calls a procedure that SetWindowLongPtrW returned when it was replaced; calling through this
// keeps the earlier handler in the chain.
LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wparam,
                        LPARAM lparam);
LONG GetWindowLongW(HWND window, int index);
LONG SetWindowLongW(HWND window, int index, LONG value);
LONG_PTR GetWindowLongPtrW(HWND window, int index);
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
BOOL SetWindowTextW(HWND window, LPCWSTR text);
// The state of a key as the calling thread's input last saw it: the high bit
// set while it is down.
SHORT GetKeyState(int virtual_key);
int GetWindowTextW(HWND window, LPWSTR buffer, int capacity);
int GetWindowTextLengthW(HWND window);
// The callback returns FALSE to stop, and the call then returns FALSE too, which is not
// necessarily an error.
BOOL EnumWindows(WNDENUMPROC callback, LPARAM lparam);
HWND FindWindowExW(HWND parent, HWND child_after, LPCWSTR class_name, LPCWSTR window_name);
DWORD GetWindowThreadProcessId(HWND window, DWORD* process_id);

// Messages of the calling thread. The posix layer posts no messages: these
// deliver the messages that other processes send to the thread's windows.
BOOL PeekMessageW(LPMSG message, HWND window, UINT filter_min, UINT filter_max, UINT remove);
LRESULT DispatchMessageW(const MSG* message);
BOOL TranslateMessage(const MSG* message);
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all,
                                DWORD milliseconds, DWORD wake_mask);

// Menus.
HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id_or_submenu, LPCWSTR text);
// Destroys submenus along with the menu, so their handles must not be destroyed again.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL by_position, LPMENUITEMINFOW info);
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT by_position);
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                    const RECT* rect);

// GDI: memory device contexts and bitmaps.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// Returns the object selected before; put it back before deleting the DC or the new object.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits);
// The memory returned through `bits` belongs to the bitmap: it goes with DeleteObject and is not
// freed separately.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
BOOL DeleteObject(HGDIOBJ object);
DWORD GetObjectType(HGDIOBJ object);
int GetObjectW(HANDLE object, int size, LPVOID buffer);
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info,
              UINT usage);
// Process tokens and shutting the system down.
BOOL OpenProcessToken(HANDLE process, DWORD desired_access, PHANDLE token);
BOOL LookupPrivilegeValueW(LPCWSTR system_name, LPCWSTR name, PLUID luid);
// TRUE does not prove that the privileges were granted; check GetLastError as well.
BOOL AdjustTokenPrivileges(HANDLE token, BOOL disable_all, PTOKEN_PRIVILEGES new_state,
                           DWORD buffer_length, PTOKEN_PRIVILEGES previous_state,
                           PDWORD return_length);
BOOL ExitWindowsEx(UINT flags, DWORD reason);

}  // namespace selvane::win32
