#pragma once
// Drawing surfaces and the two display back-ends. One software rasterizer stands
// behind both: DirectDraw 7 (8, 16 or 32 bits) and Direct3D 9 (16 or 32 bits)
// are personalities that differ only where a player could see it.
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gfx/pixel_format.h"

namespace m4::gfx {

// Memory types of the Direct3D personality.
enum : int { DTMEMORYTYPE_VIDEO_RT = 0, DTMEMORYTYPE_SYSTEM = 1, DTMEMORYTYPE_VIDEO_NORT = 2 };

// Result codes of DDCreateSurfaceFromFile.
enum : int { DDCSFF_OK = 0, CREATESURFACE_ERR = 4, LOADIMAGE_ERR = 8, SETCOLORKEY_ERR = 9 };

// Storage of pixels: zeroed memory straight from the system (calloc), so that a
// new surface costs no pass of its own before its picture or fill is written.
// Growing value-initialises nothing: a buffer is sized once, when it is made.
template <typename T>
struct cZeroedAllocator {
  using value_type = T;
  cZeroedAllocator() = default;
  template <typename U>
  cZeroedAllocator(const cZeroedAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    void* p = std::calloc(n, sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t) noexcept { std::free(p); }
  template <typename U>
  void construct(U*) noexcept {}  // already zero
  template <typename U, typename... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
  friend bool operator==(const cZeroedAllocator&, const cZeroedAllocator&) { return true; }
};

// The pixels of each row of a picture that are drawn at all (alpha not 0), as
// runs [from, to): alpha-tested copies move whole runs and skip the holes
// between them instead of testing every pixel. Known only for pictures loaded
// from files; empty means unknown.
struct cAlphaRuns {
  struct cRun {
    std::int32_t from = 0, to = 0;
  };
  std::vector<std::int32_t> rowStart;  // row y's runs are runs[rowStart[y], rowStart[y + 1])
  std::vector<cRun> runs;

  bool Known() const { return !rowStart.empty(); }
  void Drop() {
    if (Known()) {
      rowStart.clear();
      runs.clear();
    }
  }
};

// Pixels of one surface, at its actual size.
struct cPixels {
  int width = 0;
  int height = 0;
  ePixFmt format = ePixFmt::kXrgb8888;
  // Anything that writes these outside Row8/Row32 calls alphaRuns.Drop() first.
  std::vector<std::uint8_t, cZeroedAllocator<std::uint8_t>> index;  // kIndex8
  std::vector<std::uint32_t, cZeroedAllocator<std::uint32_t>> argb;  // every other format
  bool partialAlpha = false;        // some alpha is neither 0 nor 255 (smoothed glyphs, filtering)
  cAlphaRuns alphaRuns;             // kept only while nothing may have written the pixels

  bool Indexed() const { return format == ePixFmt::kIndex8; }
  // Writable rows: the caller may change the pixels, so the runs are forgotten.
  std::uint8_t* Row8(int y) {
    alphaRuns.Drop();
    return index.data() + static_cast<size_t>(y) * width;
  }
  std::uint32_t* Row32(int y) {
    alphaRuns.Drop();
    return argb.data() + static_cast<size_t>(y) * width;
  }
  const std::uint8_t* Row8(int y) const { return index.data() + static_cast<size_t>(y) * width; }
  const std::uint32_t* Row32(int y) const { return argb.data() + static_cast<size_t>(y) * width; }
};

// Per-surface data of the Direct3D personality.
struct DTDATA {
  int nTexNo = 0;        // running texture number
  int nMemType = DTMEMORYTYPE_VIDEO_RT;
  int bColorKey = 0;
  int bRenderTarget = 0;
};

struct DDSURFACEDATA {
  DTDATA* lpDT = nullptr;      // Direct3D personality only
  cPixels* lpPixels = nullptr;  // the picture (the device surface of either personality)
  std::string szName;           // "OffScreen", "OffScreenFromFile", "BackBuffer", ...
  int nWidth = 0, nHeight = 0;          // requested size
  int nRealWidth = 0, nRealHeight = 0;  // actual size
  std::string szFile;                   // bitmap name as the project writes it (UTF-8), for messages
  std::filesystem::path path;           // resolved file the picture was loaded from
  int nMemType = 0;                     // DirectDraw: 0 video, 1 system
  int nMirrorCellW = 0, nMirrorCellH = 0;
  DDSURFACEDATA* lpMirrorSrc = nullptr;  // Direct3D: the surface whose texture a mirror copy shares
  int bColorKey = 0;
  std::uint32_t dwColorKey = 0;  // stored key word (index at 8 bits) taken when the surface was made
  int bContentsLost = 0;         // set when a rebuilt surface could not get its picture back
  int bLost = 0;                 // the device dropped the picture (forced in tests)
  int nBpp = 0;                  // bits per pixel asked for when loaded from a file
};

// One entry of the game's surface table.
struct DDSURFACEINFO {
  std::string szFile;  // "E" marks a blank surface
  int bColorKey = 0;
  int nDDMemory = 0;
  int nD3DMemory = 0;
  int bMirrorX = 0;
  int bMirrorY = 0;
  int bOptional = 0;
  int nCellW = 0;
  int nCellH = 0;
  int nWidth = 0;
  int nHeight = 0;
};

// What the device would report; tests change it to reach the texture rules.
struct cDeviceCaps {
  bool bPow2 = false;
  bool bSquare = false;
  int nMaxTextureWidth = 8192;
  int nMaxTextureHeight = 8192;
  std::int64_t nVideoMemoryBytes = -1;  // -1: unlimited
  int nDriverDirectXLevel = 9;
  int nDesktopRefresh = 60;  // refresh rate a window gets after asking for 60 Hz
};

void DDSetDeviceCaps(const cDeviceCaps& caps);
const cDeviceCaps& DDGetDeviceCaps();
// Turns a project-relative bitmap name ("bmp\\Block.bmp") into a file.
void DDSetPathResolver(std::function<std::filesystem::path(const std::string&)> resolver);
std::filesystem::path DDResolvePath(const std::string& name);

// The surface table given to DDInit must live until DDRelease (or the next
// DDInit), which release its surfaces.
bool DDInit(bool bD3D, void* hWnd, int nWidth, int nHeight, int nBpp, bool bVSync, int nWindowMode, int nBackBuffers,
            int nRefresh, bool bUseRefresh, DDSURFACEDATA* pSurfaces, const DDSURFACEINFO* pInfos, int nSurfaces);
void DDRelease();

bool DDCreateSurface(DDSURFACEDATA* pSD, int nWidth, int nHeight, bool bColorKey, int nDDMemory, int nD3DMemory);
int DDCreateSurfaceFromFile(DDSURFACEDATA* pSD, const std::string& szFile, bool bColorKey, int nBpp, int nDDMemory,
                            int nD3DMemory, bool bMirrorCopy, bool bMirrorX, int nCellW, int nCellH,
                            DDSURFACEDATA* pMirrorSource = nullptr);
void DDReleaseSurface(DDSURFACEDATA* pSD);
void DDReleaseSurfaces(DDSURFACEDATA* pSurfaces, int nCount);
bool DDLoadSurfaces(DDSURFACEDATA* pSurfaces, const int* pIndices, int nCount);
// Copies a bitmap file into an existing surface of the same size, each cell of
// the mirror cell sizes flipped in place.
bool CopyBitmap(DDSURFACEDATA* pSD, const std::string& szFile, int nBpp, bool bMirrorX, int nCellW, int nCellH);

void DDBeginScene();
void DDEndScene();
bool DDSetRenderTarget(DDSURFACEDATA* pSD);
void DDUseVirtualBackBuffer(bool bOn);
bool DDPresent();
bool DDLock(DDSURFACEDATA* pSD, void* pDesc, void** ppBits, int nBpp);

// Back-end state the rest of the game reads.
bool DDIsD3D();
bool DDIsInitialised();
int DDGetBpp();
bool DDIsWindowed();
ePixFmt DDScreenFormat();
ePixFmt DDSurfaceFormat();  // format of off-screen surfaces and textures
DDSURFACEDATA* DDBackBuffer();
DDSURFACEDATA* DDWorkSurface();  // "OffScreen" work surface (DirectDraw) or WorkSD (Direct3D)
DDSURFACEDATA* DDVirBackBuffer();
void DDSetTextureFailureMessage(const std::string& utf8);

}  // namespace m4::gfx
