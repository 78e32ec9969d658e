# native tests and fuzz targets of the portable modules
foreach(module cmdline paths codecio pixels dither newimage toolbox toolbar grid)
  native_test(${module}_test ${CMAKE_CURRENT_LIST_DIR}/${module}_test.cpp)
endforeach()
# Each reader has a test and a fuzz target; the saved corpus is
# tests/corpus/<reader> (the settings file's is tests/corpus/settings).
foreach(reader accelkeys settingsfile tga tif bmp iff dras sct)
  set(corpus ${reader})
  if(reader STREQUAL "settingsfile")
    set(corpus settings)
  endif()
  native_test(${reader}_test ${CMAKE_CURRENT_LIST_DIR}/${reader}_test.cpp)
  fuzz_target(${reader}_fuzz ${CMAKE_CURRENT_LIST_DIR}/${reader}_fuzz.cpp tests/corpus/${corpus})
endforeach()
# Targa files (tgafiles), and TIFF, BMP, IFF, DRAS and Scitex CT files
# (ownfiles), through the twin's zconv.exe under wine, beside libtiff-tools,
# netpbm and ImageMagick; and zconv's batch mode (zconvbatch), which they run.
foreach(files tgafiles ownfiles zconvbatch)
  native_test(${files}_test ${CMAKE_CURRENT_LIST_DIR}/${files}_test.cpp)
  target_compile_definitions(${files}_test PRIVATE ZADIRI_BUILD_ROOT="${CMAKE_BINARY_DIR}/..")
endforeach()

# The resampling engine against its plain reference and ImageMagick.
native_test(resample_test ${CMAKE_CURRENT_LIST_DIR}/resample_test.cpp)
target_compile_definitions(resample_test PRIVATE ZADIRI_BUILD_ROOT="${CMAKE_BINARY_DIR}/..")

# The image-format library's readers: Sun raster, XBM, XPM, XWD, ICO,
# MacPaint, GEM IMG, PICT, PSD and CALS; corpus tests/corpus/<reader>.
foreach(reader sunras xbm xpm xwd ico macpaint gemimg pict psd cals)
  native_test(${reader}_test ${CMAKE_CURRENT_LIST_DIR}/${reader}_test.cpp)
  fuzz_target(${reader}_fuzz ${CMAKE_CURRENT_LIST_DIR}/${reader}_fuzz.cpp tests/corpus/${reader})
endforeach()
# Their probes, over those corpora.
native_test(libprobe_test ${CMAKE_CURRENT_LIST_DIR}/libprobe_test.cpp)

# The image-format library's codecs (GIF, PCX, DCX, TIFF pages) through its
# portable core, beside netpbm and ImageMagick, and a fuzz target each.
native_test(libformats_test ${CMAKE_CURRENT_LIST_DIR}/libformats_test.cpp)
foreach(reader gif pcx dcx tiflib)
  fuzz_target(${reader}_fuzz ${CMAKE_CURRENT_LIST_DIR}/${reader}_fuzz.cpp tests/corpus/${reader})
endforeach()
# The JPEG codec of the image-format library, beside cjpeg, djpeg and ImageMagick.
native_test(jpeg_test ${CMAKE_CURRENT_LIST_DIR}/jpeg_test.cpp)
fuzz_target(jpeg_fuzz ${CMAKE_CURRENT_LIST_DIR}/jpeg_fuzz.cpp tests/corpus/jpeg)
# Photo CD image packs (the Photo CD library's reader and the image-format
# library's codec 39).
native_test(pcd_test ${CMAKE_CURRENT_LIST_DIR}/pcd_test.cpp)
fuzz_target(pcd_fuzz ${CMAKE_CURRENT_LIST_DIR}/pcd_fuzz.cpp tests/corpus/pcd)
# Photo CD curve files (".PLT" values and ".PLC" control points).
native_test(pcdcurves_test ${CMAKE_CURRENT_LIST_DIR}/pcdcurves_test.cpp)
fuzz_target(pcdcurves_fuzz ${CMAKE_CURRENT_LIST_DIR}/pcdcurves_fuzz.cpp tests/corpus/pcdcurves)
# Metafile import: the placeable header and the sizes and strips of a rendering.
native_test(metaplan_test ${CMAKE_CURRENT_LIST_DIR}/metaplan_test.cpp)
fuzz_target(metaplan_fuzz ${CMAKE_CURRENT_LIST_DIR}/metaplan_fuzz.cpp tests/corpus/metaplan)
# The row combiners and compose kernels, beside ImageMagick's composite.
native_test(rowkernels_test ${CMAKE_CURRENT_LIST_DIR}/rowkernels_test.cpp)
# The Windows clipboard's held bitmap: its test and fuzz target.
native_test(heldib_test ${CMAKE_CURRENT_LIST_DIR}/heldib_test.cpp)
fuzz_target(heldib_fuzz ${CMAKE_CURRENT_LIST_DIR}/heldib_fuzz.cpp tests/corpus/heldib)
# The paste request's sizes and scales.
native_test(pastesize_test ${CMAKE_CURRENT_LIST_DIR}/pastesize_test.cpp)
# The turned paste's placing and the engine a row at a time.
native_test(pastequad_test ${CMAKE_CURRENT_LIST_DIR}/pastequad_test.cpp)
# The floating paste's preview: its pixels, compose and moves.
native_test(frameproxy_test ${CMAKE_CURRENT_LIST_DIR}/frameproxy_test.cpp)
# A bitmap object's picture rendered into a buffer.
native_test(bitmaprender_test ${CMAKE_CURRENT_LIST_DIR}/bitmaprender_test.cpp)
# Punch and register's geometry.
native_test(punch_test ${CMAKE_CURRENT_LIST_DIR}/punch_test.cpp)
# Resize and rotate's arithmetic.
native_test(resizecalc_test ${CMAKE_CURRENT_LIST_DIR}/resizecalc_test.cpp)
# The warp tool's mesh arithmetic: hits, selection, drags, frame and growth.
native_test(meshedit_test ${CMAKE_CURRENT_LIST_DIR}/meshedit_test.cpp)
native_test(bitmaprows_test ${CMAKE_CURRENT_LIST_DIR}/bitmaprows_test.cpp)
# The banding rule, band rows and the lasso's soft edge.
native_test(bands_test ${CMAKE_CURRENT_LIST_DIR}/bands_test.cpp)
# The CMYK tables and the monitor calibration, and their files.
native_test(colortables_test ${CMAKE_CURRENT_LIST_DIR}/colortables_test.cpp)
fuzz_target(colorfiles_fuzz ${CMAKE_CURRENT_LIST_DIR}/colorfiles_fuzz.cpp tests/corpus/colorfiles)

# Colour swatches.
native_test(swatch_test ${CMAKE_CURRENT_LIST_DIR}/swatch_test.cpp)
# The vector objects' records, their copies and frees, and object frames.
native_test(objmodel_test ${CMAKE_CURRENT_LIST_DIR}/objmodel_test.cpp)
# The queue language: its test and fuzz target.
native_test(queue_test ${CMAKE_CURRENT_LIST_DIR}/queue_test.cpp)
# The printed page's arithmetic.
native_test(printlayout_test ${CMAKE_CURRENT_LIST_DIR}/printlayout_test.cpp)
fuzz_target(queue_fuzz ${CMAKE_CURRENT_LIST_DIR}/queue_fuzz.cpp tests/corpus/queue)
# The Queue Edit dialog's text: lines, spans, search and replace.
native_test(queueedit_test ${CMAKE_CURRENT_LIST_DIR}/queueedit_test.cpp)

# The densitometer's sampling kernels.
native_test(sample_test ${CMAKE_CURRENT_LIST_DIR}/sample_test.cpp)
# The bitmap-fill table, filled from two threads at once.
native_test(bitmapfills_test ${CMAKE_CURRENT_LIST_DIR}/bitmapfills_test.cpp)
# User layer lists.
native_test(layers_test ${CMAKE_CURRENT_LIST_DIR}/layers_test.cpp)
# Objects files: fixtures of every version from tests/tools/zaofile.py, and
# the reader's fuzz target.
native_test(objfile_test ${CMAKE_CURRENT_LIST_DIR}/objfile_test.cpp)
fuzz_target(objfile_fuzz ${CMAKE_CURRENT_LIST_DIR}/objfile_fuzz.cpp tests/corpus/objfile)

# The neighbourhood filters and erode against plain references and
# ImageMagick's median; the custom kernel files and their fuzz target.
native_test(filters_test ${CMAKE_CURRENT_LIST_DIR}/filters_test.cpp)
# The colour-mapping kernels, the LUT and curve texts and their fuzz target.
native_test(colourmaps_test ${CMAKE_CURRENT_LIST_DIR}/colourmaps_test.cpp)
fuzz_target(lut_fuzz ${CMAKE_CURRENT_LIST_DIR}/lut_fuzz.cpp tests/corpus/lut)
fuzz_target(customfilter_fuzz ${CMAKE_CURRENT_LIST_DIR}/customfilter_fuzz.cpp tests/corpus/customfilter)
# Emboss and shadow against plain references.
native_test(shapekernels_test ${CMAKE_CURRENT_LIST_DIR}/shapekernels_test.cpp)
# Motion blur against plain references and its paths' directions.
native_test(motionkernel_test ${CMAKE_CURRENT_LIST_DIR}/motionkernel_test.cpp)
# Mosaic's grid, tiles and bands against plain references.
native_test(mosaic_test ${CMAKE_CURRENT_LIST_DIR}/mosaic_test.cpp)
# Displacement against a plain reference.
native_test(displacekernel_test ${CMAKE_CURRENT_LIST_DIR}/displacekernel_test.cpp)

# The vector objects: curve flattening and the polygon scan converter.
native_test(flatten_test ${CMAKE_CURRENT_LIST_DIR}/flatten_test.cpp)
# Colour ramps: facets and rows against their formulas and ImageMagick, bands against one thread.
native_test(ramps_test ${CMAKE_CURRENT_LIST_DIR}/ramps_test.cpp)
native_test(scanconv_test ${CMAKE_CURRENT_LIST_DIR}/scanconv_test.cpp)
# The object row renderers and the lasso mask rows.
native_test(objrender_test ${CMAKE_CURRENT_LIST_DIR}/objrender_test.cpp)
# Objects as outline contours, through to the lasso mask rows.
native_test(objoutline_test ${CMAKE_CURRENT_LIST_DIR}/objoutline_test.cpp)
# Objects drawn into rows: every contour of a joined compound, strips.
native_test(objdraw_test ${CMAKE_CURRENT_LIST_DIR}/objdraw_test.cpp)

# Seconds each longer test took on two processors (the longest start first).
include(${CMAKE_SOURCE_DIR}/cmake/testcosts.cmake)
test_costs(ownfiles_test 76 tgafiles_test 54 tga_test 45 bmp_test 25 pict_test 24 tif_test 20 zconvbatch_test 20
  sunras_test 11 psd_test 10 libformats_test 10 cals_test 10)
# The fill tools' flood against a plain breadth-first flood.
native_test(floodfill_test ${CMAKE_CURRENT_LIST_DIR}/floodfill_test.cpp)
# The brushes' masks, weights and line spacing.
native_test(brushshape_test ${CMAKE_CURRENT_LIST_DIR}/brushshape_test.cpp)
# Custom brushes fitted, turned and made into masks by their painting modes.
native_test(custombrush_test ${CMAKE_CURRENT_LIST_DIR}/custombrush_test.cpp)
# Custom brush set files: a Python-written set, the slot rules, refused
# files, the older Targa forms; the reader's fuzz target.
native_test(brushfile_test ${CMAKE_CURRENT_LIST_DIR}/brushfile_test.cpp)
target_compile_definitions(brushfile_test PRIVATE ZADIRI_SOURCE_ROOT="${CMAKE_SOURCE_DIR}")
fuzz_target(brushfile_fuzz ${CMAKE_CURRENT_LIST_DIR}/brushfile_fuzz.cpp tests/corpus/brushfile)
# The selection frame's drags, hit test and flips, the selection's list work
# and the Arrange commands.
native_test(objselect_test ${CMAKE_CURRENT_LIST_DIR}/objselect_test.cpp)
# The floating paste's record and its proxy rectangle's frame.
native_test(pasteframe_test ${CMAKE_CURRENT_LIST_DIR}/pasteframe_test.cpp)
# Node editing on point arrays: coupling, the node commands, the predicates.
native_test(nodeedit_test ${CMAKE_CURRENT_LIST_DIR}/nodeedit_test.cpp)
# The text tool's glyph outlines, their scaling and the editor's keys; the
# glyph converter's fuzz target.
native_test(text_test ${CMAKE_CURRENT_LIST_DIR}/text_test.cpp)
fuzz_target(glyph_fuzz ${CMAKE_CURRENT_LIST_DIR}/glyph_fuzz.cpp tests/corpus/glyph)
# The Illustrator reader's operators, groups, limits and hostile lines; its
# fuzz target.
native_test(aiparse_test ${CMAKE_CURRENT_LIST_DIR}/aiparse_test.cpp)
fuzz_target(aiparse_fuzz ${CMAKE_CURRENT_LIST_DIR}/aiparse_fuzz.cpp tests/corpus/aiparse)

# The warp's splines, passes, shading and mesh files (.MSH).
native_test(warp_test ${CMAKE_CURRENT_LIST_DIR}/warp_test.cpp)
fuzz_target(warpmesh_fuzz ${CMAKE_CURRENT_LIST_DIR}/warpmesh_fuzz.cpp tests/corpus/warpmesh)
# Bezier curve fitting: its edge cases, a circle beside a recursive
# reference, random runs and a long run on a small stack.
native_test(fitcurve_test ${CMAKE_CURRENT_LIST_DIR}/fitcurve_test.cpp)
# The tracer's stages: channel methods, runs, boundaries, lines, corners and
# Bezier nodes; its fuzz target of random small masks.
native_test(trace_test ${CMAKE_CURRENT_LIST_DIR}/trace_test.cpp)
fuzz_target(trace_fuzz ${CMAKE_CURRENT_LIST_DIR}/trace_fuzz.cpp tests/corpus/trace)
# The CMYK curve editor: mapping, hits, insertions, drags, the slider tables.
native_test(cmykcurve_test ${CMAKE_CURRENT_LIST_DIR}/cmykcurve_test.cpp)

# Thumbnails: the sampler against its plain reference, the catalog file's
# layout and hostile tables, currency and the catalog's place; the catalog
# reader's fuzz target.
native_test(thumbnail_test ${CMAKE_CURRENT_LIST_DIR}/thumbnail_test.cpp)
fuzz_target(catalog_fuzz ${CMAKE_CURRENT_LIST_DIR}/catalog_fuzz.cpp tests/corpus/catalog)

# The Preferences binding: texts by settings type, range checks, pending
# texts, batches, the tab ring and the pages' hidden values.
native_test(prefs_test ${CMAKE_CURRENT_LIST_DIR}/prefs_test.cpp)
# Contact sheets' arithmetic: pages, grid, fits, boxes, tokens, page names,
# the placeable header.
native_test(thumbprint_test ${CMAKE_CURRENT_LIST_DIR}/thumbprint_test.cpp)
# The rulers' and guides' arithmetic and guides files (.GUD) from a Python
# writer; the guides file reader's fuzz target.
native_test(guides_test ${CMAKE_CURRENT_LIST_DIR}/guides_test.cpp)
target_compile_definitions(guides_test PRIVATE ZADIRI_SOURCE_ROOT="${CMAKE_SOURCE_DIR}")
fuzz_target(guides_fuzz ${CMAKE_CURRENT_LIST_DIR}/guides_fuzz.cpp tests/corpus/guides)

# The palette editor's arithmetic and the palette files (.PAL, .COL); the
# palette file reader's fuzz target.
native_test(palette_test ${CMAKE_CURRENT_LIST_DIR}/palette_test.cpp)
fuzz_target(palettefile_fuzz ${CMAKE_CURRENT_LIST_DIR}/palettefile_fuzz.cpp tests/corpus/palettefile)
