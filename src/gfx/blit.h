#pragma once
// The palette, the transparent colour, fills and blits.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "gfx/surface.h"

namespace m4::gfx {

// Transparency flag of DDBlt/DDBltStretch: draw without the transparent colour.
inline constexpr std::uint32_t DDBLT_KEYSRC = 0x00008000;

// Draw-state defaults of the Direct3D personality.
inline constexpr int kColorOpDefault = -1;
inline constexpr int kAlphaOpDefault = 4;
inline constexpr int kFilterDefault = 4;
inline constexpr int kFilterPoint = 1;

struct cPaletteEntry {
  std::uint8_t r = 0, g = 0, b = 0, flags = 0;
};
using cPalette = std::array<cPaletteEntry, 256>;

// The logical palette, its kept copy, and the palette the display shows (8 bits).
cPalette& DDPalette();
cPalette& DDPaletteCopy();
const std::array<std::uint32_t, 256>& DDHardwarePalette();  // 0x00RRGGBB
void DDSetHardwareEntries(int nFirst, int nCount);          // copy logical entries to the display

bool DDLoadPaletteFromFile(cPalette* pPalette, const std::string& szFile, bool bWindowed);
// Reads entries 0-255 from the 16 x 16 block at (0, 8) of a 16- or 32-bit surface;
// under Direct3D a transparent pixel leaves its entry as it is.
bool DDSetPalette_UnPal(cPalette* pPalette, const DDSURFACEDATA* pSD);
bool DDSetTransmit(std::uint8_t cbRed, std::uint8_t cbGreen, std::uint8_t cbBlue);
bool SetTrans(const std::string& szFile);
// The transparent colour as a triple (0x00RRGGBB) and as a display word.
std::uint32_t DDTransmitRGB();
std::uint32_t DDTransmitKey();

std::uint32_t PalNumToRGB(std::uint32_t dwPalNum);

void DDFillRect(DDSURFACEDATA* pSD, int x, int y, int nWidth, int nHeight, std::uint32_t dwPalNum);
bool DDBlt(DDSURFACEDATA* pDstSD, int x, int y, int nWidth, int nHeight, DDSURFACEDATA* pSrcSD, int sx, int sy,
           std::uint32_t dwFlags);
bool DDBltStretch(DDSURFACEDATA* pDstSD, int x, int y, int nWidth, int nHeight, DDSURFACEDATA* pSrcSD, int sx, int sy,
                  int nSrcWidth, int nSrcHeight, std::uint32_t dwFlags);
bool DDBltState(DDSURFACEDATA* pDstSD, int x, int y, int nWidth, int nHeight, DDSURFACEDATA* pSrcSD, int sx, int sy,
                std::uint32_t dwFlags, int nColorOp, int nAlphaOp);

// Draw states (Direct3D personality).
void DDSetColorOp(int n);
void DDResetColorOp();
void DDSetAlphaOp(int n);
void DDResetAlphaOp();
void DDSetTextureFilter(int n);
void DDResetTextureFilter();

// Draw batches (Direct3D personality).
void DDBatchBegin(int nMode);
void DDBatchEnd();
void DDBatchEnable();
void DDBatchDisable();
void DDBatchKeyTexture(DDSURFACEDATA* pSD);
void DDBatchKeyCell(DDSURFACEDATA* pSD, int sx, int sy);
// Adds `nOffset` to the sort key of records that no key entry matches, for a
// texture (bCell false) or one source cell of it.
void DDBatchKeyOffset(DDSURFACEDATA* pSD, bool bCell, int sx, int sy, std::int64_t nOffset);
int DDBatchOpenCount();

// Palette animation of entries 208-239: eight groups of four, rotated every sixth
// frame on an 8-bit DirectDraw display when the project switches it on.
class cPaletteAnimator {
 public:
  // Call once per drawn frame; returns true when the palette was rotated.
  bool Frame(bool bProjectOn);
  // The self-running cycle 0..31 used where the palette does not animate.
  int Cycle() const { return m_nCycle; }

 private:
  int m_nFrames = 0;
  int m_nCycle = 0;
};

// Screen level 0..23 through "bmp\hbt\hbt%s.dat" (8-bit DirectDraw only).
bool DDApplyScreenLevel(int nLevel, const std::string& szPaletteFile);
const std::uint8_t* DDBlendTable();  // 65,536 bytes, or null before one is loaded

}  // namespace m4::gfx
