// Basic types and parameter packing of the window services.
#pragma once

#include <cstdint>
#include <cstddef>

using BOOL = uint32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using SHORT = int16_t;
using USHORT = uint16_t;
using BYTE = uint8_t;
using CHAR = char;
using UCHAR = unsigned char;
using PSZ = char*;
using PCSZ = const char*;
using PVOID = void*;
using PBYTE = BYTE*;
using PULONG = ULONG*;
using PLONG = LONG*;

// Handles are 32-bit so that the structures holding them keep their sizes.
using LHANDLE = uint32_t;
using HWND = LHANDLE;
using HAB = LHANDLE;
using HMQ = LHANDLE;
using HINI = LHANDLE;
using HSWITCH = LHANDLE;
using HPOINTER = LHANDLE;
using HMODULE = LHANDLE;
using HPS = LHANDLE;
using HACCEL = LHANDLE;
using PID = ULONG;
using TID = ULONG;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
constexpr LHANDLE NULLHANDLE = 0;

using MPARAM = void*;
using MRESULT = void*;
using PFNWP = MRESULT (*)(HWND, ULONG, MPARAM, MPARAM);

// Keeps the low 32 bits only, so a negative LONG is not sign-extended in a 64-bit parameter: -1 is
// stored as 0xFFFFFFFF.
inline MPARAM MPFROMLONG(uintptr_t l) { return reinterpret_cast<MPARAM>(static_cast<uintptr_t>(static_cast<uint32_t>(l))); }
inline MPARAM MPFROMSHORT(uint16_t s) { return reinterpret_cast<MPARAM>(static_cast<uintptr_t>(s)); }
// s1 fills the low half and s2 the high half: (5, 2) gives 0x00020005. The cast before the shift
// avoids overflowing a signed int when s2 has its top bit set.
inline MPARAM MPFROM2SHORT(uint16_t s1, uint16_t s2) { return reinterpret_cast<MPARAM>(static_cast<uintptr_t>(s1 | (static_cast<uint32_t>(s2) << 16))); }
// Keeps the full pointer width; read it back with PVOIDFROMMP, since LONGFROMMP would cut a 64-bit
// pointer. Constness is lost here, so the receiver must know whether it may write.
inline MPARAM MPFROMP(const void* p) { return const_cast<void*>(p); }
inline MPARAM MPFROMHWND(HWND h) { return MPFROMLONG(h); }
// The halves come back unsigned; a negative SHORT needs a cast to SHORT by the caller.
inline USHORT SHORT1FROMMP(MPARAM mp) { return static_cast<USHORT>(reinterpret_cast<uintptr_t>(mp)); }
inline USHORT SHORT2FROMMP(MPARAM mp) { return static_cast<USHORT>(reinterpret_cast<uintptr_t>(mp) >> 16); }
inline ULONG LONGFROMMP(MPARAM mp) { return static_cast<ULONG>(reinterpret_cast<uintptr_t>(mp)); }
inline HWND HWNDFROMMP(MPARAM mp) { return LONGFROMMP(mp); }
inline void* PVOIDFROMMP(MPARAM mp) { return mp; }
// Results are packed exactly like parameters.
inline MRESULT MRFROMLONG(uintptr_t l) { return MPFROMLONG(l); }
inline MRESULT MRFROMSHORT(uint16_t s) { return MPFROMSHORT(s); }
inline MRESULT MRFROM2SHORT(uint16_t s1, uint16_t s2) { return MPFROM2SHORT(s1, s2); }
inline MRESULT MRFROMP(const void* p) { return const_cast<void*>(p); }
inline ULONG LONGFROMMR(MRESULT mr) { return LONGFROMMP(mr); }
inline USHORT SHORT1FROMMR(MRESULT mr) { return SHORT1FROMMP(mr); }
inline void* PVOIDFROMMR(MRESULT mr) { return mr; }

struct POINTL {
    LONG x;
    LONG y;
};

struct RECTL {
    LONG xLeft;
    LONG yBottom;
    LONG xRight;
    LONG yTop;
};

// Window position as the window services report it; 36 bytes.
struct SWP {
    // cy precedes cx and y precedes x, which matters to positional initialisers.
    ULONG fl;
    LONG cy;
    LONG cx;
    LONG y;
    LONG x;
    HWND hwndInsertBehind;
    HWND hwnd;
    ULONG ulReserved1;
    ULONG ulReserved2;
};
// Nine fields of four bytes without padding; a pointer-sized HWND would break this.
static_assert(sizeof(SWP) == 36, "SWP must keep its stored size");

// Unlike SWP, its size follows the pointer width, through mp1 and mp2.
struct QMSG {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    ULONG time;
    POINTL ptl;
};
