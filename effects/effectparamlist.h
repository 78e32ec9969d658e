// The effects' parameters, one entry each: the filters first, then one group
// per effect block of the option block (effects/engine/params.h). From each
// entry follow the setting that keeps the value between runs (its key is the
// entry's name, its variable g_ and the name; settingslist.h), the exchange
// between the setting and the option block's field (effects/engine/params.cpp), a
// check that the field has the setting's type, and the queue values' default
// and limits (queue/language/qrows.cpp names the setting, the rest comes from here).
// A new effect adds its block's fields, then its entries here.
//
//   EFFECT_SETTING(name, field, C type, default, type code, limits, description, out of range)
//       one setting held in one field of the option block (a field that is
//       an array holds an array setting of the same size)
//   EFFECT_SETTING_PAIR(name, first, second, default, limits, description, out of range)
//       one two-word setting (ST_PAIR) held in two fields
// The default, type code, limits, description and out-of-range rule are the
// setting's, as settingslist.h describes them; every entry is a setting
// without a preferences control that applies at once. No include guard: every
// includer defines both kinds of entry, includes this and undefines them.

// clang-format off
// The filters.
EFFECT_SETTING_PAIR(FilterBlurRadius, filters[(int)FILTER_BLUR - FILTER_FIRST].words[FP_RADIUSX], filters[(int)FILTER_BLUR - FILTER_FIRST].words[FP_RADIUSY], (1, 1), (0, 32767), "Blur filter radius (x, y)", SR_CLAMP)
EFFECT_SETTING_PAIR(FilterSharpenRadius, filters[(int)FILTER_SHARPEN - FILTER_FIRST].words[FP_RADIUSX], filters[(int)FILTER_SHARPEN - FILTER_FIRST].words[FP_RADIUSY], (1, 1), (0, 32767), "Sharpen filter radius (x, y)", SR_CLAMP)
EFFECT_SETTING_PAIR(FilterUnsharpRadius, filters[(int)FILTER_UNSHARP - FILTER_FIRST].words[FP_RADIUSX], filters[(int)FILTER_UNSHARP - FILTER_FIRST].words[FP_RADIUSY], (1, 1), (0, 32767), "Unsharp mask filter radius (x, y)", SR_CLAMP)
EFFECT_SETTING_PAIR(FilterExplodeRadius, filters[(int)FILTER_EXPLODE - FILTER_FIRST].words[FP_RADIUSX], filters[(int)FILTER_EXPLODE - FILTER_FIRST].words[FP_RADIUSY], (1, 1), (0, 32767), "Explode filter radius (x, y)", SR_CLAMP)
EFFECT_SETTING_PAIR(FilterSmearRadius, filters[(int)FILTER_SMEAR - FILTER_FIRST].words[FP_RADIUSX], filters[(int)FILTER_SMEAR - FILTER_FIRST].words[FP_RADIUSY], (1, 1), (0, 32767), "Smear filter radius (x, y)", SR_CLAMP)
EFFECT_SETTING_PAIR(FilterEdgesRadius, filters[(int)FILTER_EDGES - FILTER_FIRST].words[FP_RADIUSX], filters[(int)FILTER_EDGES - FILTER_FIRST].words[FP_RADIUSY], (1, 1), (0, 32767), "Edge filter radius (x, y)", SR_CLAMP)
EFFECT_SETTING_PAIR(FilterOilRadius, filters[(int)FILTER_OIL - FILTER_FIRST].words[FP_RADIUSX], filters[(int)FILTER_OIL - FILTER_FIRST].words[FP_RADIUSY], (1, 1), (0, 32767), "Oil filter radius (x, y)", SR_CLAMP)
EFFECT_SETTING_PAIR(FilterReliefRadius, filters[(int)FILTER_RELIEF - FILTER_FIRST].words[FP_RADIUSX], filters[(int)FILTER_RELIEF - FILTER_FIRST].words[FP_RADIUSY], (1, 1), (0, 32767), "Relief filter radius (x, y)", SR_CLAMP)
EFFECT_SETTING(FilterSharpenLevel, filters[(int)FILTER_SHARPEN - FILTER_FIRST].words[FP_LEVEL], int32_t, (1), ST_COUNT, (1, 3), "Sharpen filter level", SR_CLAMP)
EFFECT_SETTING(FilterUnsharpLimit, filters[(int)FILTER_UNSHARP - FILTER_FIRST].words[FP_LEVEL], int32_t, (), ST_COUNT, (0, 255), "Unsharp mask filter limit", SR_CLAMP)
EFFECT_SETTING(FilterUnsharpPercent, filters[(int)FILTER_UNSHARP - FILTER_FIRST].words[FP_CHOICE1], int32_t, (100), ST_COUNT, (0, 500), "Unsharp mask filter amount in %", SR_CLAMP)
EFFECT_SETTING(FilterReliefAngle, filters[(int)FILTER_RELIEF - FILTER_FIRST].words[FP_CHOICE1], int32_t, (30821), ST_INT, (30821, 30824), "Relief filter angle (30821 45, 30822 135, 30823 225, 30824 315)", SR_KEEP)
EFFECT_SETTING(FilterReliefColor, filters[(int)FILTER_RELIEF - FILTER_FIRST].words[FP_CHOICE2], int32_t, (30825), ST_INT, (30825, 30826), "Relief filter color (30825 natural, 30826 palette)", SR_CLAMP)

// Glow.
EFFECT_SETTING(GlowSoftness, glow.softness, int32_t, (2), ST_COUNT, (0, 32767), "Glow softness", SR_CLAMP)
EFFECT_SETTING(GlowThickness, glow.thickness, int32_t, (2), ST_COUNT, (0, 32767), "Glow thickness", SR_CLAMP)
EFFECT_SETTING(GlowPlacement, glow.placement, int32_t, (30003), ST_INT, (30003, 30004), "Glow placement (30003 under, 30004 over)", SR_CLAMP)
EFFECT_SETTING(GlowFilter, glow.filter, int32_t, (30005), ST_INT, (30005, 30006), "Glow filter (30005 box, 30006 round)", SR_CLAMP)
EFFECT_SETTING(GlowColor, glow.color, ColorSwatch, (255, 255, 255, 255, 0, 255, 0, 255, 0, 0, 0, 0, 255, {}), ST_BYTES, NO_LIMITS, "Glow color", SR_CLAMP)

// Emboss.
EFFECT_SETTING(EmbossSize, emboss.size, int32_t, (2), ST_COUNT, (0, 32767), "Emboss size", SR_CLAMP)
EFFECT_SETTING(EmbossAngle, emboss.angle, int32_t, (45), ST_COUNT, (0, 359), "Emboss light direction in degrees", SR_CLAMP)
EFFECT_SETTING(EmbossPlacement, emboss.placement, int32_t, (30210), ST_INT, (30210, 30211), "Emboss placement (30210 under, 30211 over)", SR_CLAMP)
EFFECT_SETTING(EmbossColorHighlight, emboss.highlight, ColorSwatch, (255, 255, 255, 255, 0, 255, 0, 255, 0, 0, 0, 0, 255, {}), ST_BYTES, NO_LIMITS, "Emboss highlight color", SR_CLAMP)
EFFECT_SETTING(EmbossColorShadow, emboss.shadow, ColorSwatch, (0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255, 255, {}), ST_BYTES, NO_LIMITS, "Emboss shadow color", SR_CLAMP)

// Shadow.
EFFECT_SETTING(ShadowSoftness, dropShadow.softness, int32_t, (2), ST_COUNT, (0, 32767), "Shadow softness", SR_CLAMP)
EFFECT_SETTING_PAIR(ShadowDrop, dropShadow.dropX, dropShadow.dropY, (10, -10), (-32767, 32767), "Shadow drop in pixels (x, y)", SR_CLAMP)
EFFECT_SETTING(ShadowPlacement, dropShadow.placement, int32_t, (30104), ST_INT, (30104, 30105), "Shadow placement (30104 under, 30105 over)", SR_CLAMP)
EFFECT_SETTING(ShadowColor, dropShadow.color, ColorSwatch, (128, 128, 128, 255, 0, 128, 0, 255, 127, 127, 127, 127, 255, {}), ST_BYTES, NO_LIMITS, "Shadow color", SR_CLAMP)

// Remap.
EFFECT_SETTING(RemapHueIn, remap.hueIn, int32_t[2], (0, 255), ST_PAIR, (0, 255), "Remap source hue range", SR_CLAMP)
EFFECT_SETTING(RemapHueOut, remap.hueOut, int32_t[2], (0, 255), ST_PAIR, (0, 255), "Remap target hue range", SR_CLAMP)
EFFECT_SETTING(RemapLitIn, remap.litIn, int32_t[2], (0, 255), ST_PAIR, (0, 255), "Remap source lightness range", SR_CLAMP)
EFFECT_SETTING(RemapLitOut, remap.litOut, int32_t[2], (0, 255), ST_PAIR, (0, 255), "Remap target lightness range", SR_CLAMP)
EFFECT_SETTING(RemapSatIn, remap.satIn, int32_t[2], (0, 255), ST_PAIR, (0, 255), "Remap source saturation range", SR_CLAMP)
EFFECT_SETTING(RemapSatOut, remap.satOut, int32_t[2], (0, 255), ST_PAIR, (0, 255), "Remap target saturation range", SR_CLAMP)
EFFECT_SETTING(RemapFlag, remap.flags, int32_t, (), ST_INT, NO_LIMITS, "Remap flags (1 hue, 2 lightness, 4 saturation)", SR_CLAMP)

// Hi-Con.
EFFECT_SETTING(HiConLitIn, hiCon.setPoint, int32_t[2], (0, 255), ST_PAIR, (0, 255), "Hi-Con low and high set points", SR_CLAMP)
EFFECT_SETTING(HiConColorLo, hiCon.low, ColorSwatch, (0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255, 255, {}), ST_BYTES, NO_LIMITS, "Hi-Con low color", SR_CLAMP)
EFFECT_SETTING(HiConColorHi, hiCon.high, ColorSwatch, (255, 255, 255, 255, 0, 255, 0, 255, 0, 0, 0, 0, 255, {}), ST_BYTES, NO_LIMITS, "Hi-Con high color", SR_CLAMP)

// Posterize.
EFFECT_SETTING(PosterizePlane, posterize.plane, int32_t, (30516), ST_INT, (30515, 30517), "Posterize plane (30515 hue, 30516 lightness, 30517 saturation)", SR_KEEP)
EFFECT_SETTING(PosterizeHueIn, posterize.hueIn, int32_t[2], (0, 255), ST_PAIR, (0, 255), "Posterize hue range", SR_CLAMP)
EFFECT_SETTING(PosterizeLitIn, posterize.litIn, int32_t[2], (0, 255), ST_PAIR, (0, 255), "Posterize lightness range", SR_CLAMP)
EFFECT_SETTING(PosterizeSatIn, posterize.satIn, int32_t[2], (0, 255), ST_PAIR, (0, 255), "Posterize saturation range", SR_CLAMP)
EFFECT_SETTING(PosterizeRange, posterize.range, int32_t[2], (1, 31), ST_PAIR, (0, 255), "Posterize palette range", SR_CLAMP)
EFFECT_SETTING(PosterizeFlag, posterize.flags, int32_t, (), ST_INT, NO_LIMITS, "Posterize flags", SR_CLAMP)

// Monochrome.
EFFECT_SETTING(MonoMethod1, monochrome.methodRGB, int32_t, (30602), ST_INT, (30601, 30614), "Monochrome method for RGB images", SR_KEEP)
EFFECT_SETTING(MonoMethod2, monochrome.methodCMYK, int32_t, (30602), ST_INT, (30601, 30614), "Monochrome method for CMYK images", SR_KEEP)

// Image control: which curve edits refresh the preview while the mouse drags them.
EFFECT_SETTING(ImageCtrlProxyUpdate, imageControl.realTime, int32_t, (3), ST_CHOICE, (0, 3), "Image Control real time preview (0 neither, 1 RGB/CMY, 2 HLS, 3 both)", SR_KEEP)

// Pixellate.
EFFECT_SETTING_PAIR(PixellateSize, pixellate.width, pixellate.height, (10, 10), (1, 8192), "Pixellate cell size in pixels", SR_CLAMP)
EFFECT_SETTING(PixellateMethod, pixellate.method, int32_t, (9305), ST_INT, (9304, 9305), "Pixellate color (9304 sample, 9305 average)", SR_CLAMP)
EFFECT_SETTING(PixellateFlag, pixellate.flags, int32_t, (), ST_INT, NO_LIMITS, "Pixellate flags (1 align cells to the area)", SR_CLAMP)

// Pointillize.
EFFECT_SETTING(PointillizeShapeId, pointillize.shape, int32_t, (9401), ST_INT, (9401, 9402), "Pointillize dot shape (9401 oval, 9402 rectangle)", SR_CLAMP)
EFFECT_SETTING_PAIR(PointillizeSizeVal, pointillize.width, pointillize.height, (10, 10), (1, 8192), "Pointillize dot size in pixels", SR_CLAMP)
EFFECT_SETTING(PointillizeSizeOpts, pointillize.sizeOptions, int32_t, (), ST_INT, NO_LIMITS, "Pointillize size options (1 vary, 2 random)", SR_CLAMP)
EFFECT_SETTING(PointillizeVarySizeBy, pointillize.varySizeBy, int32_t, (9406), ST_INT, (9406, 9408), "Pointillize size follows (9406 hue, 9407 lightness, 9408 saturation)", SR_KEEP)
EFFECT_SETTING_PAIR(PointillizeSizeMinMax, pointillize.sizeMin, pointillize.sizeMax, (50, 150), (0, 999), "Pointillize size range in %", SR_CLAMP)
EFFECT_SETTING(PointillizeAngleVal, pointillize.angle, int32_t, (), ST_COUNT, (0, 359), "Pointillize angle in degrees", SR_CLAMP)
EFFECT_SETTING(PointillizeAngleOpts, pointillize.angleOptions, int32_t, (), ST_INT, NO_LIMITS, "Pointillize angle options (1 vary, 2 random)", SR_CLAMP)
EFFECT_SETTING(PointillizeVaryAngleBy, pointillize.varyAngleBy, int32_t, (9414), ST_INT, (9414, 9416), "Pointillize angle follows (9414 hue, 9415 lightness, 9416 saturation)", SR_KEEP)
EFFECT_SETTING_PAIR(PointillizeAngleMinMax, pointillize.angleMin, pointillize.angleMax, (-45, 45), (-359, 359), "Pointillize angle range in degrees", SR_CLAMP)
EFFECT_SETTING(PointillizeOverlapVal, pointillize.overlap, int32_t[2], (50, 50), ST_PAIR, (-99, 99), "Pointillize overlap in % of the dot", SR_CLAMP)
EFFECT_SETTING(PointillizeOverlapOpts, pointillize.positionOptions, int32_t, (), ST_INT, NO_LIMITS, "Pointillize position options (2 random)", SR_CLAMP)
EFFECT_SETTING(PointillizeOverlapRange, pointillize.positionRange, int32_t, (1), ST_COUNT, (1, 999), "Pointillize position range in pixels", SR_CLAMP)
EFFECT_SETTING(PointillizeShapeRange, pointillize.shapeRange, int32_t, (1), ST_COUNT, (1, 999), "Pointillize outline range in pixels", SR_CLAMP)
EFFECT_SETTING(PointillizeBackgType, pointillize.background, int32_t, (9427), ST_INT, (9426, 9427), "Pointillize background (9426 image, 9427 canvas)", SR_CLAMP)
EFFECT_SETTING(PointillizeFlag, pointillize.flags, int32_t, (), ST_INT, NO_LIMITS, "Pointillize flags", SR_CLAMP)

// Mosaic.
EFFECT_SETTING(MosaicShapeId, mosaic.shape, int32_t, (9532), ST_INT, (9531, 9536), "Mosaic tile shape", SR_KEEP)
EFFECT_SETTING_PAIR(MosaicSizeVal, mosaic.width, mosaic.height, (10, 10), (1, 8192), "Mosaic tile size in pixels", SR_CLAMP)
EFFECT_SETTING(MosaicSizeOpts, mosaic.sizeOptions, int32_t, (), ST_INT, NO_LIMITS, "Mosaic size options (1 random)", SR_CLAMP)
EFFECT_SETTING_PAIR(MosaicSizeMinMax, mosaic.sizeMin, mosaic.sizeMax, (95, 105), (0, 999), "Mosaic random size range in %", SR_CLAMP)
EFFECT_SETTING(MosaicAngleVal, mosaic.angle, int32_t, (), ST_COUNT, (0, 359), "Mosaic angle in degrees", SR_CLAMP)
EFFECT_SETTING(MosaicAngleOpts, mosaic.angleOptions, int32_t, (), ST_INT, NO_LIMITS, "Mosaic angle options (1 random)", SR_CLAMP)
EFFECT_SETTING_PAIR(MosaicAngleMinMax, mosaic.angleMin, mosaic.angleMax, (-30, 30), (-359, 359), "Mosaic random angle range in degrees", SR_CLAMP)
EFFECT_SETTING(MosaicOffsetVal, mosaic.offset, int32_t[2], (), ST_PAIR, (-100, 100), "Mosaic row offsets in % (even, odd)", SR_CLAMP)
EFFECT_SETTING(MosaicBorderVal, mosaic.border, int32_t[2], (20, 20), ST_PAIR, (-99, 999), "Mosaic border in % of the tile (x, y)", SR_CLAMP)
EFFECT_SETTING(MosaicBorderOpts, mosaic.positionOptions, int32_t, (), ST_INT, NO_LIMITS, "Mosaic position options (1 random)", SR_CLAMP)
EFFECT_SETTING(MosaicPosnRange, mosaic.positionRange, int32_t, (1), ST_COUNT, (1, 999), "Mosaic position range in pixels", SR_CLAMP)
EFFECT_SETTING(MosaicShapeRange, mosaic.shapeRange, int32_t, (1), ST_COUNT, (1, 999), "Mosaic outline range in pixels", SR_CLAMP)
EFFECT_SETTING(MosaicBackgType, mosaic.background, int32_t, (9517), ST_INT, (9516, 9517), "Mosaic background (9516 image, 9517 canvas)", SR_CLAMP)
EFFECT_SETTING(MosaicFlag, mosaic.flags, int32_t, (), ST_INT, NO_LIMITS, "Mosaic flags", SR_CLAMP)

// Displacement.
EFFECT_SETTING(DisplacePercent, displace.percent, int32_t[2], (100, 100), ST_PAIR, (0, 9999), "Displacement scale in % (x, y)", SR_CLAMP)
EFFECT_SETTING(DisplaceOffset, displace.offset, int32_t[2], (0x80, 0x80), ST_PAIR, (0, 255), "Displacement map values meaning no shift (x, y)", SR_CLAMP)
EFFECT_SETTING(DisplaceMethod, displace.method, int32_t[2], (), ST_PAIR, (0, 8), "Displacement methods (x, y)", SR_KEEP)
EFFECT_SETTING(DisplaceEdges, displace.edges, int32_t, (), ST_CHOICE, (0, 2), "Displacement edges (0 wrap, 1 repeat, 2 canvas color)", SR_KEEP)
EFFECT_SETTING(DisplaceFlag, displace.flags, int32_t, (), ST_INT, NO_LIMITS, "Displacement flags (1 invert x, 2 invert y, 4 anti-alias)", SR_CLAMP)

// Motion blur.
EFFECT_SETTING(MotionDistance, motion.distance, int32_t, (10), ST_COUNT, (1, 9999), "Motion blur distance in pixels", SR_CLAMP)
EFFECT_SETTING(MotionAngle, motion.angle, int32_t, (90), ST_COUNT, (0, 359), "Motion blur direction in degrees", SR_CLAMP)
EFFECT_SETTING(MotionType, motion.type, int32_t, (), ST_CHOICE, (0, 6), "Motion blur type", SR_KEEP)
EFFECT_SETTING(MotionAccel, motion.accel, int32_t, (100), ST_COUNT, (1, 999), "Motion blur acceleration in %", SR_CLAMP)
EFFECT_SETTING(MotionIntensity, motion.intensity, int32_t, (100), ST_COUNT, (0, 100), "Motion blur double exposure intensity in %", SR_CLAMP)
EFFECT_SETTING(MotionFlag, motion.flags, int32_t, (), ST_INT, NO_LIMITS, "Motion blur flags (1 double exposure, 2 punch point, 4 masked only)", SR_CLAMP)
// clang-format on
