
zadiri_test(uidriver_test UI uidriver_test.cpp)
add_dependencies(uidriver_test uidriver_sample)
zadiri_test(core_runtime_test core_runtime_test.cpp)
zadiri_test(resources_test resources_test.cpp)
zadiri_test(zaraz_test UI zaraz_test.cpp zaraz_controls_test.cpp zaraz_picture_caption_test.cpp zaraz_test.rc)
zadiri_test(settings_test settings_test.cpp)
zadiri_test(prefsbind_test prefsbind_test.cpp)
zadiri_test(vimem_test vimem_test.cpp)
zadiri_test(rowstore_test rowstore_test.cpp)
zadiri_test(bitmaptable_test bitmaptable_test.cpp)
zadiri_test(proxypaste_test proxypaste_test.cpp)
zadiri_test(sysclip_test sysclip_test.cpp)
zadiri_test(settings_ui_test UI settings_ui_test.cpp)
zadiri_test(spillfiles_ui_test UI spillfiles_ui_test.cpp)
zadiri_test(startup_ui_test UI startup_ui_test.cpp)
zadiri_test(closeall_test closeall_test.cpp)
zadiri_test(tasks_test tasks_test.cpp)
zadiri_test(undo_test undo_test.cpp)
zadiri_test(taskman_ui_test UI taskman_ui_test.cpp)
zadiri_test(layers_ui_test UI layers_ui_test.cpp)
zadiri_test(drawmode_ui_test UI drawmode_ui_test.cpp)
zadiri_test(formats_registry_test formats_registry_test.cpp imagefile_test.cpp)
zadiri_test(display_test UI display_test.cpp statusbar_test.cpp)
zadiri_test(owndrivers_test owndrivers_test.cpp)
zadiri_test(documents_test documents_test.cpp objfileio_test.cpp objattrs_test.cpp)
zadiri_test(documents_ui_test UI documents_ui_test.cpp)
zadiri_test(newimage_ui_test UI newimage_ui_test.cpp)
zadiri_test(toolbox_ui_test UI toolbox_ui_test.cpp)
zadiri_test(toolbar_ui_test UI toolbar_ui_test.cpp)
zadiri_test(prefs_ui_test UI prefs_ui_test.cpp)
zadiri_test(aboutbox_ui_test UI aboutbox_ui_test.cpp)
zadiri_test(commands_test UI commands_test.cpp)
zadiri_test(toolwindows_test UI nodebox_test.cpp toolcursor_test.cpp)
zadiri_test(optiondialogs_test UI shadedlg_test.cpp)
zadiri_test(viewer_ui_test UI viewer_ui_test.cpp)
zadiri_test(menucommands_ui_test UI menucommands_ui_test.cpp)
zadiri_test(importlib_ui_test UI importlib_ui_test.cpp)
zadiri_test(importlib_test importlib_test.cpp)
# A stand-in image-format library that hands the front end rows no sound
# library would (tests/tools/fakeaccu.cpp), in a folder of its own.
add_library(fakeaccu SHARED tools/fakeaccu.cpp tools/fakeaccu.def)
set_target_properties(fakeaccu PROPERTIES PREFIX "" OUTPUT_NAME accuimr5 SUFFIX .dll
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fakeaccu)
target_link_libraries(fakeaccu PRIVATE kernel32 ${ZADIRI_STATIC} -Wl,--enable-stdcall-fixup)
add_dependencies(importlib_ui_test fakeaccu)
zadiri_test(filedialogs_ui_test UI filedialogs_ui_test.cpp)
zadiri_test(choosedlg_test UI choosedlg_test.cpp)
zadiri_test(saveopts_test UI saveopts_test.cpp)
zadiri_test(photocd_ui_test UI photocd_ui_test.cpp)
zadiri_test(photocd_test photocd_test.cpp)
add_dependencies(photocd_ui_test ZADIRI PCDLIB32)
zadiri_test(metafile_ui_test UI metafile_ui_test.cpp)
add_dependencies(metafile_ui_test ZADIRI)
zadiri_test(effects_ui_test UI effects_ui_test.cpp SPLIT
  filters "EffectsUi.EveryFilter*" bands "EffectsUi.EveryBandCount*:EffectsUi.EscCancels*")
zadiri_test(effects_test effects_test.cpp)
target_sources(effects_test PRIVATE fillmasks_test.cpp lutfiles_test.cpp)
zadiri_test(colourfx_ui_test UI colourfx_ui_test.cpp SPLIT rows "ColourEffectRows.*")
zadiri_test(ramps_ui_test UI ramps_ui_test.cpp)
zadiri_test(shapefx_ui_test UI shapefx_ui_test.cpp SPLIT rows "ShapeEffectRows.EachLine*")
zadiri_test(displace_ui_test UI displace_ui_test.cpp)
zadiri_test(colour_ui_test UI colour_ui_test.cpp)
zadiri_test(colourprefs_ui_test UI colourprefs_ui_test.cpp)
zadiri_test(queue_ui_test UI queue_ui_test.cpp queue_rows_test.cpp queue_rows_panels_test.cpp queue_rows_objects_test.cpp)
target_sources(queue_ui_test PRIVATE queue_rows_effects_test.cpp)
zadiri_test(queue_effect_rows_test UI queue_effect_rows_test.cpp)
zadiri_test(queue_masks_ui_test UI queue_masks_ui_test.cpp)
zadiri_test(queue_refusals_ui_test UI queue_refusals_ui_test.cpp)
zadiri_test(queueedit_ui_test UI queueedit_ui_test.cpp SPLIT first
  "QueueEditUi.Inserted*:QueueEditUi.Typed*:QueueEditUi.TestShows*:QueueEditUi.AnEndless*:QueueEditUi.FindFind*:QueueEditUi.InsertFile*")
# Printing's Windows side without a printer, and onto a printer of our own,
# read back by ghostscript.
zadiri_test(printing_test UI printing_test.cpp)
add_dependencies(printing_test addprinter)
zadiri_test(print_ui_test UI print_ui_test.cpp SPLIT pages "Print.PageSetup*:Print.Cmyk*")
add_dependencies(print_ui_test addprinter)
zadiri_test(warp_queue_ui_test UI warp_queue_ui_test.cpp)
zadiri_test(warptask_test warptask_test.cpp)
zadiri_test(lasso_ui_test UI lasso_ui_test.cpp SPLIT objects "ObjectsQueue.*")
zadiri_test(lassodraw_ui_test UI lassodraw_ui_test.cpp)
zadiri_test(grid_ui_test UI grid_ui_test.cpp)
zadiri_test(colorbar_ui_test UI colorbar_ui_test.cpp)
zadiri_test(text_ui_test UI text_ui_test.cpp)
zadiri_test(drawnodes_ui_test UI drawnodes_ui_test.cpp)
zadiri_test(aiimport_ui_test UI aiimport_ui_test.cpp)
zadiri_test(objpixels_test objpixels_test.cpp)
zadiri_test(clipboard_ui_test UI clipboard_ui_test.cpp)
zadiri_test(resize_ui_test UI resize_ui_test.cpp SPLIT large "ResizeRotate.LargePicture*" pastes "PasteScaled.*")
zadiri_test(punch_ui_test UI punch_ui_test.cpp)
zadiri_test(pasteframe_ui_test UI pasteframe_ui_test.cpp)
zadiri_test(warptool_ui_test UI warptool_ui_test.cpp SPLIT preview "WarpTool.ThePreview*:WarpTool.BoxCorners*:WarpTool.EscDuringAWarp*")
zadiri_test(batch_ui_test UI batch_ui_test.cpp)
zadiri_test(alphasave_ui_test UI alphasave_ui_test.cpp)
# Test plug-ins of our own (tests/plugins): ZTEST.8BF holds one plug-in of
# each kind and the faulty filters; ZMANY.8BF holds 101 filter descriptions,
# every entry point the same invert filter.
add_library(zplugtest SHARED plugins/ztest.cpp plugins/ztest.rc)
set_target_properties(zplugtest PROPERTIES PREFIX "" OUTPUT_NAME ZTEST SUFFIX .8BF
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/plugins)
target_include_directories(zplugtest PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(zplugtest PRIVATE ${ZADIRI_STATIC})
set(ZMANY_RC "")
set(ZMANY_DEF "EXPORTS\n")
foreach(n RANGE 1 101)
  string(APPEND ZMANY_RC "${n} _8BFM BEGIN 3, \"Many ${n}\\0\" END\n${n} PiMI BEGIN 3, \"Many\\0\" END\n")
  string(APPEND ZMANY_DEF "  ENTRYPOINT${n}=ManyEntry\n")
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/tests/zmany.rc "${ZMANY_RC}")
file(WRITE ${CMAKE_BINARY_DIR}/tests/zmany.def "${ZMANY_DEF}")
add_library(zplugmany SHARED plugins/ztest.cpp ${CMAKE_BINARY_DIR}/tests/zmany.rc ${CMAKE_BINARY_DIR}/tests/zmany.def)
set_target_properties(zplugmany PROPERTIES PREFIX "" OUTPUT_NAME ZMANY SUFFIX .8BF
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/many)
target_compile_definitions(zplugmany PRIVATE ZMANY)
target_include_directories(zplugmany PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(zplugmany PRIVATE ${ZADIRI_STATIC})
zadiri_test(plugins_ui_test UI plugins_ui_test.cpp)
add_dependencies(plugins_ui_test zplugtest zplugmany)
zadiri_test(plugins_test plugins_test.cpp)
add_dependencies(plugins_test zplugtest)
# ZHOST.8BF: one plug-in that asks for another host.
add_library(zplughost SHARED plugins/ztest.cpp plugins/zhost.rc)
set_target_properties(zplughost PROPERTIES PREFIX "" OUTPUT_NAME ZHOST SUFFIX .8BF
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/host)
target_include_directories(zplughost PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(zplughost PRIVATE ${ZADIRI_STATIC})
zadiri_test(pluginruns_ui_test UI pluginruns_ui_test.cpp)
add_dependencies(pluginruns_ui_test zplugtest zplughost)
zadiri_test(colourpick_ui_test UI colourpick_ui_test.cpp)
zadiri_test(fill_ui_test UI fill_ui_test.cpp SPLIT magic "FillUi.TheMagic*:FillUi.EffectFill*")
zadiri_test(brush_ui_test UI brush_ui_test.cpp)
# Its tablet is our Wintab layer.
add_dependencies(brush_ui_test WINTAB32)
zadiri_test(toolclick_ui_test UI toolclick_ui_test.cpp)
zadiri_test(dialogbuttons_ui_test UI dialogbuttons_ui_test.cpp)
zadiri_test(filters_ui_test UI filters_ui_test.cpp)
zadiri_test(previewarea_ui_test UI previewarea_ui_test.cpp)
zadiri_test(imagepick_test UI imagepick_test.cpp)
target_sources(queue_ui_test PRIVATE queue_rows_paint_test.cpp)

# Trace to lassos: IMAGE:TRACE from a queue, its lassos read back from LASSO:SAVE's file.
zadiri_test(trace_queue_ui_test UI trace_queue_ui_test.cpp)
# Trace Options by mouse and keys: the methods offered, the box and polygon picks, Start.
zadiri_test(trace_ui_test UI trace_ui_test.cpp)

# Seconds each longer test took on two processors (the longest start first).
include(${CMAKE_SOURCE_DIR}/cmake/testcosts.cmake)
test_costs(shapefx_ui_test.rows 31 shapefx_ui_test.rest 120 displace_ui_test 73 effects_ui_test.bands 42 effects_ui_test.rest 80 filters_ui_test 31 taskman_ui_test 68
  effects_ui_test.filters 91 queue_ui_test 39 pluginruns_ui_test 60 importlib_ui_test 97 colourpick_ui_test 58 metafile_ui_test 134
  menucommands_ui_test 49 startup_ui_test 42 viewer_ui_test 64 documents_ui_test 83 plugins_ui_test 39
  filedialogs_ui_test 37 queue_masks_ui_test 52 queue_refusals_ui_test 34 queueedit_ui_test.first 60 queueedit_ui_test.rest 60 lasso_ui_test.objects 66 lasso_ui_test.rest 82 photocd_ui_test 47 plugins_test 33 effects_test 32 undo_test 30 print_ui_test.pages 90 print_ui_test.rest 80
  commands_test 29 display_test 27 batch_ui_test 27 dialogbuttons_ui_test 26 tasks_test 57 uidriver_test 25
  choosedlg_test 25 queue_effect_rows_test 42 alphasave_ui_test 23 previewarea_ui_test 23 rowstore_test 60
  colourfx_ui_test.rows 90 colourfx_ui_test.rest 120
  clipboard_ui_test 82 resize_ui_test.large 120 resize_ui_test.pastes 60 resize_ui_test.rest 90 fill_ui_test.magic 100 fill_ui_test.rest 65 drawmode_ui_test 63 newimage_ui_test 30 toolbox_ui_test 101 toolwindows_test 9 punch_ui_test 30 pasteframe_ui_test 56 warptool_ui_test.preview 80 warptool_ui_test.rest 180 ramps_ui_test 86
  toolbar_ui_test 20 prefs_ui_test 40 prefsbind_test 5 brush_ui_test 80 text_ui_test 70 drawnodes_ui_test 68 aiimport_ui_test 15
  optiondialogs_test 8 proxypaste_test 5 warp_queue_ui_test 67 warptask_test 8 grid_ui_test 32 colorbar_ui_test 25
  colourprefs_ui_test 22 layers_ui_test 100 settings_ui_test 32 saveopts_test 21 toolclick_ui_test 21 zaraz_test 20 importlib_test 20
  colour_ui_test 20 lassodraw_ui_test 89 documents_test 19 imagepick_test 19 spillfiles_ui_test 18 closeall_test 18 core_runtime_test 17
  resources_test 17 settings_test 38 formats_registry_test 41 owndrivers_test 16 photocd_test 16 vimem_test 15)
test_costs(trace_queue_ui_test 30 trace_ui_test 30)
# The calibration dialogs driven as a user does.
zadiri_test(calibdlg_ui_test UI calibdlg_ui_test.cpp)
test_costs(calibdlg_ui_test 55)

# Thumbnails: the browser, its catalogs and the Open dialog's preview.
zadiri_test(thumbnails_ui_test UI thumbnails_ui_test.cpp)
test_costs(thumbnails_ui_test 37)
# Contact sheets: the preview, metafiles, the clipboard and a printer of our
# own, each page against the layout's rules.
zadiri_test(contactsheets_ui_test UI contactsheets_ui_test.cpp)
add_dependencies(contactsheets_ui_test addprinter)
test_costs(contactsheets_ui_test 60)
# Rulers and guides through the program: scale, marks, guide drags, Set
# Guide, guides files by queue and the default guides file.
zadiri_test(rulers_ui_test UI rulers_ui_test.cpp)
test_costs(rulers_ui_test 60)

# The palette editor and palette files through the program.
zadiri_test(paletteeditor_ui_test UI paletteeditor_ui_test.cpp)
test_costs(paletteeditor_ui_test 45)

# The Thumbnails Browser as its user drives it: pages and scrolling, the
# selection, types, opening, the catalog's place and options, file commands,
# the folder tree, the file dialogs giving way to it and its queue line; and
# the thumbnail maker over every format's saved corpus.
zadiri_test(thumbbrowser_ui_test UI thumbbrowser_ui_test.cpp)
test_costs(thumbbrowser_ui_test 60)
zadiri_test(thumbmaker_test thumbmaker_test.cpp)
test_costs(thumbmaker_test 15)

# Contact sheets from the Thumbnails Browser as a user makes them: files
# chosen with the mouse, 3 x 2 typed, printed and saved as metafiles.
zadiri_test(browsersheets_ui_test UI browsersheets_ui_test.cpp)
add_dependencies(browsersheets_ui_test addprinter)
test_costs(browsersheets_ui_test 60)
