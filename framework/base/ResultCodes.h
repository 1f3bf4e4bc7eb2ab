/*
 * Turns unsigned 32-bit patterns into signed result constants through two small helpers, so that
 * the source shows the familiar hexadecimal form while the stored value is negative. Everything is
 * a compile-time constant and no state is kept: a caller compares a result with a name or asks
 * Succeeded and Failed. Several names share one value, so a number alone does not tell which name
 * was meant, and two names of one value cannot both be case labels in the same switch.
 */
#pragma once
// Result codes of the display and 3-D device, with fixed numeric values, so that logged codes
// and error names stay comparable from run to run and between builds. A result is a signed
// 32-bit value: 0 and other non-negative values succeed, negative values fail.
#include <cstdint>

namespace Lumo {

using HRESULT = std::int32_t;

// Tests the sign only, so S_FALSE (1) passes as well as S_OK; comparing with S_OK instead would
// treat S_FALSE as a failure.
constexpr bool Succeeded(HRESULT result) { return result >= 0; }
// The exact complement of Succeeded: for a given result one of the two is true. E_FAIL is
// -2147467259 as a signed number, so it fails.
constexpr bool Failed(HRESULT result) { return result < 0; }

namespace detail {
// Takes the pattern unsigned because 0x80000000 and above do not fit a positive int32_t. The cast
// keeps the bits and the top bit becomes the sign: 0x80004005 becomes -2147467259. A pattern
// without the top bit would come out non-negative and count as success.
constexpr HRESULT MakeResult(std::uint32_t bits) { return static_cast<HRESULT>(bits); }
// Failure codes of the display and the 3-D device share one facility.
constexpr HRESULT MakeDisplayError(std::uint32_t code) { return MakeResult(0x88760000u | code); }
}  // namespace detail

// General results.
inline constexpr HRESULT S_OK = 0;
// A success that still differs from S_OK. The names from here on are also macros in the Windows
// headers, so a source that includes those headers first cannot compile these declarations.
inline constexpr HRESULT S_FALSE = 1;
// The patterns are written out whole here because these codes lie outside the display facility and
// MakeDisplayError cannot produce them.
inline constexpr HRESULT E_NOTIMPL = detail::MakeResult(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = detail::MakeResult(0x80004002u);
inline constexpr HRESULT E_POINTER = detail::MakeResult(0x80004003u);
inline constexpr HRESULT E_FAIL = detail::MakeResult(0x80004005u);
// This code and E_INVALIDARG carry a Win32 error number in the low 16 bits under 0x8007: 0x0E is
// 14 and 0x57 is 87.
inline constexpr HRESULT E_OUTOFMEMORY = detail::MakeResult(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = detail::MakeResult(0x80070057u);

// Display results. Four of them are the general codes under another name.
inline constexpr HRESULT DD_OK = S_OK;
// Defined from the general constant rather than from a number of its own, so the two cannot drift
// apart. A function that turns codes into names can give only one name for such a pair.
inline constexpr HRESULT DDERR_GENERIC = E_FAIL;
inline constexpr HRESULT DDERR_INVALIDPARAMS = E_INVALIDARG;
inline constexpr HRESULT DDERR_OUTOFMEMORY = E_OUTOFMEMORY;
// Equal to E_NOTIMPL, and distinct from DDERR_UNSUPPORTEDFORMAT, DDERR_UNSUPPORTEDMASK and
// DDERR_UNSUPPORTEDMODE, which have display codes of their own.
inline constexpr HRESULT DDERR_UNSUPPORTED = E_NOTIMPL;
// The decimal argument is the low half of the result: 5 gives 0x88760005, which is -2005532667
// when logged as a signed number. The helper joins the halves with OR, so a code must stay below
// 65536; a larger one would disturb the facility bits.
inline constexpr HRESULT DDERR_ALREADYINITIALIZED = detail::MakeDisplayError(5);
inline constexpr HRESULT DDERR_CANNOTATTACHSURFACE = detail::MakeDisplayError(10);
inline constexpr HRESULT DDERR_CANNOTDETACHSURFACE = detail::MakeDisplayError(20);
inline constexpr HRESULT DDERR_CURRENTLYNOTAVAIL = detail::MakeDisplayError(40);
inline constexpr HRESULT DDERR_EXCEPTION = detail::MakeDisplayError(55);
inline constexpr HRESULT DDERR_HEIGHTALIGN = detail::MakeDisplayError(90);
inline constexpr HRESULT DDERR_INCOMPATIBLEPRIMARY = detail::MakeDisplayError(95);
inline constexpr HRESULT DDERR_INVALIDCAPS = detail::MakeDisplayError(100);
inline constexpr HRESULT DDERR_INVALIDCLIPLIST = detail::MakeDisplayError(110);
inline constexpr HRESULT DDERR_INVALIDMODE = detail::MakeDisplayError(120);
inline constexpr HRESULT DDERR_INVALIDOBJECT = detail::MakeDisplayError(130);
inline constexpr HRESULT DDERR_INVALIDPIXELFORMAT = detail::MakeDisplayError(145);
inline constexpr HRESULT DDERR_INVALIDRECT = detail::MakeDisplayError(150);
inline constexpr HRESULT DDERR_LOCKEDSURFACES = detail::MakeDisplayError(160);
inline constexpr HRESULT DDERR_NOCLIPLIST = detail::MakeDisplayError(205);
inline constexpr HRESULT DDERR_NOCOOPERATIVELEVELSET = detail::MakeDisplayError(212);
inline constexpr HRESULT DDERR_NOEXCLUSIVEMODE = detail::MakeDisplayError(225);
inline constexpr HRESULT DDERR_NOFLIPHW = detail::MakeDisplayError(230);
inline constexpr HRESULT DDERR_NOTFOUND = detail::MakeDisplayError(255);
inline constexpr HRESULT DDERR_OUTOFCAPS = detail::MakeDisplayError(360);
// Not the same value as DDERR_OUTOFMEMORY: this one is 0x8876017C (380 is 0x17C), the other is the
// general 0x8007000E. A test for one does not catch the other.
inline constexpr HRESULT DDERR_OUTOFVIDEOMEMORY = detail::MakeDisplayError(380);
inline constexpr HRESULT DDERR_PALETTEBUSY = detail::MakeDisplayError(387);
inline constexpr HRESULT DDERR_COLORKEYNOTSET = detail::MakeDisplayError(400);
inline constexpr HRESULT DDERR_SURFACEALREADYATTACHED = detail::MakeDisplayError(410);
inline constexpr HRESULT DDERR_SURFACEBUSY = detail::MakeDisplayError(430);
inline constexpr HRESULT DDERR_CANTLOCKSURFACE = detail::MakeDisplayError(435);
inline constexpr HRESULT DDERR_SURFACEISOBSCURED = detail::MakeDisplayError(440);
inline constexpr HRESULT DDERR_SURFACELOST = detail::MakeDisplayError(450);
inline constexpr HRESULT DDERR_SURFACENOTATTACHED = detail::MakeDisplayError(460);
inline constexpr HRESULT DDERR_TOOBIGHEIGHT = detail::MakeDisplayError(470);
inline constexpr HRESULT DDERR_TOOBIGSIZE = detail::MakeDisplayError(480);
inline constexpr HRESULT DDERR_TOOBIGWIDTH = detail::MakeDisplayError(490);
inline constexpr HRESULT DDERR_UNSUPPORTEDFORMAT = detail::MakeDisplayError(510);
inline constexpr HRESULT DDERR_UNSUPPORTEDMASK = detail::MakeDisplayError(520);
inline constexpr HRESULT DDERR_VERTICALBLANKINPROGRESS = detail::MakeDisplayError(537);
// Reports a surface that is still busy with an earlier drawing operation. The value is negative,
// so Failed is true for it, and code that polls must compare with this name before treating the
// result as an error.
inline constexpr HRESULT DDERR_WASSTILLDRAWING = detail::MakeDisplayError(540);
inline constexpr HRESULT DDERR_XALIGN = detail::MakeDisplayError(560);
inline constexpr HRESULT DDERR_INVALIDDIRECTDRAWGUID = detail::MakeDisplayError(561);
inline constexpr HRESULT DDERR_DIRECTDRAWALREADYCREATED = detail::MakeDisplayError(562);
inline constexpr HRESULT DDERR_NODIRECTDRAWHW = detail::MakeDisplayError(563);
inline constexpr HRESULT DDERR_PRIMARYSURFACEALREADYEXISTS = detail::MakeDisplayError(564);
inline constexpr HRESULT DDERR_NOEMULATION = detail::MakeDisplayError(565);
inline constexpr HRESULT DDERR_REGIONTOOSMALL = detail::MakeDisplayError(566);
inline constexpr HRESULT DDERR_CLIPPERISUSINGHWND = detail::MakeDisplayError(567);
inline constexpr HRESULT DDERR_NOCLIPPERATTACHED = detail::MakeDisplayError(568);
inline constexpr HRESULT DDERR_NOHWND = detail::MakeDisplayError(569);
inline constexpr HRESULT DDERR_HWNDSUBCLASSED = detail::MakeDisplayError(570);
inline constexpr HRESULT DDERR_HWNDALREADYSET = detail::MakeDisplayError(571);
inline constexpr HRESULT DDERR_NOPALETTEATTACHED = detail::MakeDisplayError(572);
inline constexpr HRESULT DDERR_NOPALETTEHW = detail::MakeDisplayError(573);
inline constexpr HRESULT DDERR_BLTFASTCANTCLIP = detail::MakeDisplayError(574);
inline constexpr HRESULT DDERR_NOBLTHW = detail::MakeDisplayError(575);
inline constexpr HRESULT DDERR_EXCLUSIVEMODEALREADYSET = detail::MakeDisplayError(581);
inline constexpr HRESULT DDERR_NOTFLIPPABLE = detail::MakeDisplayError(582);
inline constexpr HRESULT DDERR_CANTDUPLICATE = detail::MakeDisplayError(583);
inline constexpr HRESULT DDERR_NOTLOCKED = detail::MakeDisplayError(584);
inline constexpr HRESULT DDERR_CANTCREATEDC = detail::MakeDisplayError(585);
inline constexpr HRESULT DDERR_NODC = detail::MakeDisplayError(586);
inline constexpr HRESULT DDERR_WRONGMODE = detail::MakeDisplayError(587);
inline constexpr HRESULT DDERR_IMPLICITLYCREATED = detail::MakeDisplayError(588);
inline constexpr HRESULT DDERR_NOTPALETTIZED = detail::MakeDisplayError(589);
inline constexpr HRESULT DDERR_UNSUPPORTEDMODE = detail::MakeDisplayError(590);
// The numbers have gaps, here from 590 to 592. They are part of the fixed values, so a new entry
// must not renumber its neighbours.
inline constexpr HRESULT DDERR_INVALIDSURFACETYPE = detail::MakeDisplayError(592);
inline constexpr HRESULT DDERR_NOTLOADED = detail::MakeDisplayError(601);
inline constexpr HRESULT DDERR_NOFOCUSWINDOW = detail::MakeDisplayError(602);
inline constexpr HRESULT DDERR_DCALREADYCREATED = detail::MakeDisplayError(620);
inline constexpr HRESULT DDERR_MOREDATA = detail::MakeDisplayError(690);
inline constexpr HRESULT DDERR_NEWMODE = detail::MakeDisplayError(693);
// The one DDERR_ failure with a pattern of its own outside 0x8876: neither a display code nor an
// alias of a general result above. Code that recognises display errors by their upper half would
// miss it.
inline constexpr HRESULT DDERR_NOTINITIALIZED = detail::MakeResult(0x800401F0u);

// 3-D device results. Running out of video memory is the display's code under another name.
inline constexpr HRESULT D3D_OK = S_OK;
// Shares 0x8876017C with DDERR_OUTOFVIDEOMEMORY, so one comparison covers both interfaces.
inline constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = DDERR_OUTOFVIDEOMEMORY;
// The device codes use the same facility as the display codes and stay apart by number: these
// start at 2072, while the highest display code above is 693. Here 2072 is 0x818, giving
// 0x88760818.
inline constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT = detail::MakeDisplayError(2072);
inline constexpr HRESULT D3DERR_UNSUPPORTEDCOLOROPERATION = detail::MakeDisplayError(2073);
inline constexpr HRESULT D3DERR_UNSUPPORTEDCOLORARG = detail::MakeDisplayError(2074);
inline constexpr HRESULT D3DERR_UNSUPPORTEDALPHAOPERATION = detail::MakeDisplayError(2075);
inline constexpr HRESULT D3DERR_UNSUPPORTEDALPHAARG = detail::MakeDisplayError(2076);
inline constexpr HRESULT D3DERR_TOOMANYOPERATIONS = detail::MakeDisplayError(2077);
inline constexpr HRESULT D3DERR_CONFLICTINGTEXTUREFILTER = detail::MakeDisplayError(2078);
inline constexpr HRESULT D3DERR_UNSUPPORTEDFACTORVALUE = detail::MakeDisplayError(2079);
inline constexpr HRESULT D3DERR_CONFLICTINGRENDERSTATE = detail::MakeDisplayError(2081);
inline constexpr HRESULT D3DERR_UNSUPPORTEDTEXTUREFILTER = detail::MakeDisplayError(2082);
inline constexpr HRESULT D3DERR_CONFLICTINGTEXTUREPALETTE = detail::MakeDisplayError(2086);
inline constexpr HRESULT D3DERR_DRIVERINTERNALERROR = detail::MakeDisplayError(2087);
// Differs from DDERR_NOTFOUND (255), just as D3DERR_MOREDATA (2151) differs from DDERR_MOREDATA
// (690). The similar names are not aliases, so a check must use the one belonging to the interface
// that was called.
inline constexpr HRESULT D3DERR_NOTFOUND = detail::MakeDisplayError(2150);
inline constexpr HRESULT D3DERR_MOREDATA = detail::MakeDisplayError(2151);
// 0x88760868, or -2005530520 in a signed log. In Direct3D a lost device cannot be reset yet,
// whereas D3DERR_DEVICENOTRESET says that it now can, so recovery code has to tell the two apart.
inline constexpr HRESULT D3DERR_DEVICELOST = detail::MakeDisplayError(2152);
inline constexpr HRESULT D3DERR_DEVICENOTRESET = detail::MakeDisplayError(2153);
inline constexpr HRESULT D3DERR_NOTAVAILABLE = detail::MakeDisplayError(2154);
inline constexpr HRESULT D3DERR_INVALIDDEVICE = detail::MakeDisplayError(2155);
inline constexpr HRESULT D3DERR_INVALIDCALL = detail::MakeDisplayError(2156);
inline constexpr HRESULT D3DERR_DRIVERINVALIDCALL = detail::MakeDisplayError(2157);

}  // namespace Lumo
