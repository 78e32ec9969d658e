// The effects' parameter blocks of the option block and their settings keys:
// a new block starts from the settings, and what the block holds at the end
// goes back to them.
#include "effects/effectparams.h"
#include "core/runtime/options.h"
#include "core/settings/settings.h"

namespace {

// A value, or a pair of the block's values kept in one two-word setting.
struct Exchange {
  // Handed unchanged to each ExchangeValue call, so one list of pairs serves both directions and a
  // field added to it once is both loaded and stored.
  int toBlock;
  // Both arguments deduce the same T, so a setting whose type differs from its field's, array
  // length included, fails to compile instead of being converted.
  template <class T> void operator()(T &block, T &setting) const { ExchangeValue(toBlock, block, setting); }
  // Chosen when two fields share one setting. The array reference accepts exactly two int32_t
  // elements, with first tied to element 0 and second to element 1.
  void operator()(int32_t &first, int32_t &second, int32_t (&setting)[2]) const {
    ExchangeValue(toBlock, first, setting[0]);
    ExchangeValue(toBlock, second, setting[1]);
  }
};

}  // namespace

// Pairs are matched by hand, one field to one setting, and do not depend on each other's order. A
// null block leaves the settings untouched.
void ExchangeEffectSettings(OptionBlock *b, int direction) {
  if (!b) return;
  const Exchange x{direction};
  GlowParams &glow = b->glow;
  x(glow.softness, g_GlowSoftness);
  x(glow.thickness, g_GlowThickness);
  x(glow.placement, g_GlowPlacement);
  x(glow.filter, g_GlowFilter);
  x(glow.color, g_GlowColor);
  EmbossParams &emboss = b->emboss;
  x(emboss.size, g_EmbossSize);
  x(emboss.angle, g_EmbossAngle);
  x(emboss.placement, g_EmbossPlacement);
  x(emboss.highlight, g_EmbossColorHighlight);
  x(emboss.shadow, g_EmbossColorShadow);
  ShadowParams &shadow = b->dropShadow;
  x(shadow.softness, g_ShadowSoftness);
  // The horizontal drop belongs to element 0 and the vertical to element 1; swapping the arguments
  // would exchange the axes of values already kept.
  x(shadow.dropX, shadow.dropY, g_ShadowDrop);
  x(shadow.placement, g_ShadowPlacement);
  x(shadow.color, g_ShadowColor);
  RemapParams &remap = b->remap;
  x(remap.hueIn, g_RemapHueIn);
  x(remap.hueOut, g_RemapHueOut);
  x(remap.litIn, g_RemapLitIn);
  x(remap.litOut, g_RemapLitOut);
  x(remap.satIn, g_RemapSatIn);
  x(remap.satOut, g_RemapSatOut);
  x(remap.flags, g_RemapFlag);
  HiConParams &hiCon = b->hiCon;
  // The pairing goes by position, not by name: the set point lives in the LitIn setting.
  x(hiCon.setPoint, g_HiConLitIn);
  x(hiCon.low, g_HiConColorLo);
  x(hiCon.high, g_HiConColorHi);
  PosterizeParams &poster = b->posterize;
  x(poster.plane, g_PosterizePlane);
  x(poster.hueIn, g_PosterizeHueIn);
  x(poster.litIn, g_PosterizeLitIn);
  x(poster.satIn, g_PosterizeSatIn);
  x(poster.range, g_PosterizeRange);
  x(poster.flags, g_PosterizeFlag);
  // The two methods have a setting each, so these are two separate exchanges, not one pair.
  x(b->monochrome.methodRGB, g_MonoMethod1);
  x(b->monochrome.methodCMYK, g_MonoMethod2);
  PixellateParams &pixellate = b->pixellate;
  x(pixellate.width, pixellate.height, g_PixellateSize);
  x(pixellate.method, g_PixellateMethod);
  x(pixellate.flags, g_PixellateFlag);
  PointillizeParams &dots = b->pointillize;
  x(dots.shape, g_PointillizeShapeId);
  x(dots.width, dots.height, g_PointillizeSizeVal);
  x(dots.sizeOptions, g_PointillizeSizeOpts);
  x(dots.varySizeBy, g_PointillizeVarySizeBy);
  // Minimum in element 0, maximum in element 1, as for the angle limits below.
  x(dots.sizeMin, dots.sizeMax, g_PointillizeSizeMinMax);
  x(dots.angle, g_PointillizeAngleVal);
  x(dots.angleOptions, g_PointillizeAngleOpts);
  x(dots.varyAngleBy, g_PointillizeVaryAngleBy);
  x(dots.angleMin, dots.angleMax, g_PointillizeAngleMinMax);
  x(dots.overlap, g_PointillizeOverlapVal);
  // The position options and range are kept under the Overlap settings.
  x(dots.positionOptions, g_PointillizeOverlapOpts);
  x(dots.positionRange, g_PointillizeOverlapRange);
  x(dots.shapeRange, g_PointillizeShapeRange);
  x(dots.background, g_PointillizeBackgType);
  // The flags go over whole, with no bit masked here, so a bit meant for one run must be cleared
  // before the block is stored.
  x(dots.flags, g_PointillizeFlag);
  MosaicParams &mosaic = b->mosaic;
  x(mosaic.shape, g_MosaicShapeId);
  x(mosaic.width, mosaic.height, g_MosaicSizeVal);
  x(mosaic.sizeOptions, g_MosaicSizeOpts);
  x(mosaic.sizeMin, mosaic.sizeMax, g_MosaicSizeMinMax);
  x(mosaic.angle, g_MosaicAngleVal);
  x(mosaic.angleOptions, g_MosaicAngleOpts);
  x(mosaic.angleMin, mosaic.angleMax, g_MosaicAngleMinMax);
  x(mosaic.offset, g_MosaicOffsetVal);
  x(mosaic.border, g_MosaicBorderVal);
  // Unlike the dots' position options, these are kept under a Border setting, while their range
  // has a Posn one.
  x(mosaic.positionOptions, g_MosaicBorderOpts);
  x(mosaic.positionRange, g_MosaicPosnRange);
  x(mosaic.shapeRange, g_MosaicShapeRange);
  x(mosaic.background, g_MosaicBackgType);
  x(mosaic.flags, g_MosaicFlag);
  DisplaceParams &displace = b->displace;
  x(displace.percent, g_DisplacePercent);
  x(displace.offset, g_DisplaceOffset);
  x(displace.method, g_DisplaceMethod);
  x(displace.edges, g_DisplaceEdges);
  x(displace.flags, g_DisplaceFlag);
  MotionParams &motion = b->motion;
  x(motion.distance, g_MotionDistance);
  x(motion.angle, g_MotionAngle);
  x(motion.type, g_MotionType);
  x(motion.accel, g_MotionAccel);
  x(motion.intensity, g_MotionIntensity);
  x(motion.flags, g_MotionFlag);
}
