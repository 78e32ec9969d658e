// Resource numbers shared by the program's code and its resource script: command
// numbers (each also the id of its "Name: help" string), string ids, menu positions
// and resource names. Plain #defines only, so that windres reads it too.
#ifndef ZADIRI_RESOURCE_H
#define ZADIRI_RESOURCE_H

// Named resources are looked up by these strings ("MAINMENU" etc. in the script).
#ifndef RC_INVOKED
#define RESNAME_MAINMENU "MAINMENU"
#define RESNAME_DRAWMENU "DRAWMENU"
#define RESNAME_ACCEL "ZADIRI_ACCELERATORS"
#define RESNAME_ACCEL_ALT "VUKWIN_ACCELERATORS"
#define RESNAME_ICON "ZADIRI"
#endif

// Positions (from 0, separators counted) that code finds by position.
#define MENUPOS_FILE 0          // both menus
#define MENUPOS_EDIT 1
#define MENUPOS_VIEW 2
#define MENUPOS_EFFECTS 3       // paint menu; Arrange in the draw menu
#define MENUPOS_IMAGE 4         // paint menu; Objects in the draw menu
#define MENUPOS_TOOLS 5
#define MENUPOS_WINDOW 6        // MDI window list is appended here
#define MENUPOS_HELP 7
#define MENUPOS_FILE_ACQUIRE 14 // paint File menu: acquire plug-ins
#define MENUPOS_FILE_EXPORT 15  // paint File menu: export plug-ins
#define MENUPOS_EFFECTS_FILTERS 4
#define MENUPOS_IMAGE_CALCULATE 2
#define MENUPOS_VIEW_ZOOM 2     // both menus

// ---- Commands. CMD_<Name> carries the name of the command's string; commands
// without a string-table name have a descriptive name and a note.

// Tools, apply modes, colour wells and mask modes
#define CMD_ToolsMover 2101
#define CMD_ToolsEyedropper 2102
#define CMD_ToolsZoom 2103
#define CMD_ToolsBrush 2104
#define CMD_ToolsFills 2105
#define CMD_ToolsOval 2106
#define CMD_ToolsRect 2108
#define CMD_ToolsText 2109
#define CMD_ApplyColor 2110
#define CMD_ApplyRamps 2111
#define CMD_ApplyEfx 2112
#define CMD_ToolsTransparency 2113
#define CMD_ColorCanvas 2114
#define CMD_ColorPrimary 2115
#define CMD_ColorSecondary 2116
#define CMD_ToolsMagic 2117
#define CMD_ToolsPick 2120
#define CMD_ToolsNodes 2121
#define CMD_ToolsDraw 2122
#define CMD_ApplyEdges 2123
#define CMD_ApplyBitmap 2125
#define CMD_ApplyNone 2126
#define CMD_MaskUse 2128
#define CMD_MaskBuild 2129
#define CMD_RampColors 2130             // no name: ramp colours: palette editor in ramp mode
#define CMD_TextOptions 2132
#define CMD_ApplyBitmapMenu 2133        // no name: bitmap fill chosen from the draw menu
#define CMD_ApplyBitmapToolbox 2148     // no name: bitmap fill chosen from the toolbox

// Brush modes
#define CMD_BrushPaint 2301
#define CMD_BrushClone 2302
#define CMD_BrushGet 2303
#define CMD_BrushPull 2304
#define CMD_BrushDodge 2305
#define CMD_BrushDodgeLevel 2306        // no name: dodge degree of the brush panel
#define CMD_BrushApply1X 2307
#define CMD_BrushSmudge 2309

// Fills, magic wand, transparency and softness
#define CMD_FillsSeed 2501
#define CMD_FillsBorder 2502
#define CMD_FillsSmart 2503
#define CMD_FillsLimit 2505             // no name: similarity threshold of the fill panels
#define CMD_MagicGrow 2513
#define CMD_MagicShrink 2514
#define CMD_ApplyTransparency 2521
#define CMD_ApplySoftness 2531
#define CMD_ApplyShadow 2533

// Lasso edit commands
#define CMD_LassoOptions 2601
#define CMD_LassoUndo 2605
#define CMD_LassoCut 2606
#define CMD_LassoCopy 2607
#define CMD_LassoPaste 2608
#define CMD_LassoDupe 2609
#define CMD_LassoClear 2610
#define CMD_LassoNew 2611
#define CMD_LassoLast 2612
#define CMD_PaletteReload 2660          // no name: read the palette file again

// Brush shapes and sets, densitometer, hover tips and stroke modes
#define CMD_BrushSoft 2703
#define CMD_BrushHard 2704
#define CMD_BrushSize 2706
#define CMD_BrushesNew 2707
#define CMD_BrushesLoad 2708
#define CMD_BrushesSave 2709
#define CMD_BrushesAppend 2712
#define CMD_BrushOptions 2713
#define CMD_BrushCustom 2720
#define CMD_BrushSetup 2880             // no name: set up the brush again
#define CMD_DensitometerOptions 2926
#define CMD_QuickTips 3175              // no name: turn hover tips on or off
#define CMD_BrushConnect 3300
#define CMD_BrushLine 3302

// File
#define CMD_FileNew 6000
#define CMD_FileOpen 6001
#define CMD_FileOpenObjs 6002
#define CMD_FileClose 6003
#define CMD_FileSave 6005
#define CMD_FileSaveAs 6006
#define CMD_FileExport 6007
#define CMD_FilePrint 6010
#define CMD_FilePrintSetup 6011
#define CMD_FileExit 6013
#define CMD_FileDraw 6014
#define CMD_FilePaint 6015
#define CMD_FileSaveObjs 6016
#define CMD_FileSaveObjsAs 6017
#define CMD_FileAcquire 6018
#define CMD_FileNoOp 6019               // no name: does nothing
#define CMD_PreferencesLast 6020
#define CMD_PreferencesPersonality 6021
#define CMD_PreferencesDisplay 6022
#define CMD_PreferencesSystem 6023
#define CMD_PreferencesVMM 6024
#define CMD_PreferencesPlugins 6025
#define CMD_PreferencesObjects 6027
#define CMD_PreferencesColor 6028
#define CMD_PreferencesToolbar 6029
#define CMD_PreferencesCalib 6030
#define CMD_PreferencesWarn 6031
#define CMD_PreferencesCMYK 6032
#define CMD_PreferencesKeyboard 6033
#define CMD_FilePhotoCDImport 6040      // no name: Photo CD import: not available
#define CMD_FileOpenObjsNamed 6044      // no name: open the objects file named in the open options
#define CMD_FileImportAI 6045
#define CMD_FileSaveSelObjs 6046
#define CMD_FileMergeObjs 6048
#define CMD_FileNewObjs 6049
#define CMD_FileAlphaSave 6050
#define CMD_FileAlphaLoad 6051
#define CMD_FileAlphaMerge 6052
#define CMD_FileAlphaSubtract 6053
#define CMD_FileAlphaIntersect 6054
#define CMD_FileClipboardLoad 6060
#define CMD_FileClipboardSave 6061
#define CMD_FileClipboardClear 6062
#define CMD_FileClipboardCopySys 6063
#define CMD_FileClipboardSysCopy 6064
#define CMD_FilePageSetup 6069
#define CMD_EnterDrawMode 6071          // no name: switch the whole user interface to draw mode
#define CMD_LeaveDrawMode 6072          // no name: switch the whole user interface to paint mode
#define CMD_FileOpenNamed 6080          // no name: open the image named in the open options
#define CMD_FileSaveClose 6047          // no name: save, then close the window when the save succeeds
#define CMD_FileThumbnails 6081

// Edit
#define CMD_EditUndo 6100
#define CMD_EditRedo 6101
#define CMD_EditCut 6102
#define CMD_EditCopy 6103
#define CMD_EditPaste 6104
#define CMD_EditDupe 6105
#define CMD_EditClear 6106
#define CMD_EditCrop 6107
#define CMD_EditApplyTool 6109
#define CMD_EditApplyFull 6110
#define CMD_EditSelectAll 6111
#define CMD_EditDeselectAll 6112
#define CMD_EditSelectNext 6113
#define CMD_EditSelectPrev 6114
#define CMD_EditText 6115
#define CMD_EditApplyUndo 6118
#define CMD_EditApplyUndoFull 6119
#define CMD_EditPasteInternal 6120      // also named EditPaste
#define CMD_EditPasteFile 6121
#define CMD_EditPasteAtOffset 6122      // no name: paste at the duplicate offset
#define CMD_EditPasteSystem 6123
#define CMD_EditPasteFrame 6124         // no name: paste while the paste frame is up
#define CMD_EditCancel 6125
#define CMD_EditUndoSuspend 6126
#define CMD_EditUndoFlush 6127
#define CMD_EditUndoResume 6128
#define CMD_EditQueueEdit 6130
#define CMD_EditQueueRecord 6131
#define CMD_EditQueuePlay 6132
#define CMD_EditQueueSuspend 6134       // no name: suspend the playing queue
#define CMD_EditQueueResume 6135
#define CMD_EditQueueCancel 6136
#define CMD_EditCopySystem 6140
#define CMD_EditPasteFrom 6141          // no name: paste from the clipboard record in lParam
#define CMD_EditCopyInternal 6142       // no name: copy, handled as EditCopy
#define CMD_ExecUser 6150
#define CMD_WindowRefresh 6160
#define CMD_FlipHorz 6190
#define CMD_FlipVert 6191
#define CMD_FlipHorzLeft 6194           // no name: flip horizontally about the left edge
#define CMD_FlipHorzMiddle 6195         // no name: flip horizontally about the middle
#define CMD_FlipHorzRight 6196          // no name: flip horizontally about the right edge
#define CMD_FlipVertTop 6197            // no name: flip vertically about the top edge
#define CMD_FlipVertCenter 6198         // no name: flip vertically about the centre
#define CMD_FlipVertBottom 6199         // no name: flip vertically about the bottom edge

// View
#define CMD_ViewPage 6200
#define CMD_View1to1 6201
#define CMD_ViewZoomFirst 6205             // zoom submenu entries: 6205 + slot
#define CMD_ViewZoomLast 6224
#define CMD_ViewZoomIn 6235
#define CMD_ViewZoomOut 6236
#define CMD_ViewFull 6237
#define CMD_ViewGrid 6238
#define CMD_ViewRulers 6239

// Effects and filters
#define CMD_EfxGlow 6300
#define CMD_EfxEmboss 6301
#define CMD_EfxShadow 6302
#define CMD_EfxFilter 6303              // no name: the filter effect: runs the chosen filter
#define CMD_EfxImageControl 6304
#define CMD_EfxRemap 6305
#define CMD_EfxHiCon 6306
#define CMD_EfxPosterize 6307
#define CMD_EfxMonochrome 6308
#define CMD_EfxPixellate 6309
#define CMD_EfxPointillize 6310
#define CMD_EfxMosaic 6311
#define CMD_EfxDisplace 6312
#define CMD_EfxMotion 6313
#define CMD_FilterBlur 6320
#define CMD_FilterSharpen 6321
#define CMD_FilterUnsharp 6322
#define CMD_FilterExplode 6323
#define CMD_FilterSmear 6324
#define CMD_FilterEdges 6325
#define CMD_FilterOil 6326
#define CMD_FilterRelief 6327
#define CMD_FilterCustom 6328
#define CMD_EfxErode 6395               // no name: erode: softens an alpha edge, run by paste and bitmap objects

// Image and Calculate
#define CMD_ImageAlphaMask 6400
#define CMD_ImageColorPlane 6401
#define CMD_ImageResizeRotate 6402
#define CMD_ImageWarp 6403
#define CMD_ImageShade 6404
#define CMD_ImageTrace 6406
#define CMD_ImageWarpApply 6410         // also named ImageWarp
#define CMD_RenderObjects 6415
#define CMD_CalculateNormal 6430
#define CMD_CalculateAdd 6431
#define CMD_CalculateDarker 6432
#define CMD_CalculateDifference 6433
#define CMD_CalculateDouble 6434
#define CMD_CalculateLighter 6435
#define CMD_CalculateMultiply 6436
#define CMD_CalculateSubtractSource 6437
#define CMD_CalculateSubtractTarget 6438

// Window
#define CMD_WindowLink 6500
#define CMD_WindowUnlink 6501
#define CMD_WindowTile 6502
#define CMD_WindowCascade 6503
#define CMD_WindowArrange 6504
#define CMD_WindowCloseAll 6505
#define CMD_WindowShowBrushes 6506
#define CMD_WindowShowColorBar 6507
#define CMD_WindowShowDensitometer 6508
#define CMD_WindowShowToolbar 6509
#define CMD_WindowShowLassoEdit 6510
#define CMD_WindowShowToolbox 6511
#define CMD_WindowShowStatusbar 6512
#define CMD_WindowShowTaskman 6513
#define CMD_WindowShowImageInfo 6514
#define CMD_CloseAll 6515               // no name: close all image windows, also sent by WM_CLOSE
#define CMD_WindowRestore 6516
#define CMD_WindowSelect 6517           // no name: queue WINDOW:SELECT: make a window the queue target
#define CMD_WindowShowLayers 6518
#define CMD_WindowNext 6519
#define CMD_WindowPrevious 6520
#define CMD_WindowPunch 6521

// Arrange and the objects views
#define CMD_ArrangeFront 6600
#define CMD_ArrangeBack 6601
#define CMD_ArrangePull 6602
#define CMD_ArrangePush 6603
#define CMD_ArrangeGroup 6604
#define CMD_ArrangeUngroup 6605
#define CMD_ArrangeJoin 6606
#define CMD_ArrangeBreak 6607
#define CMD_ArrangeUnion 6608
#define CMD_ArrangeCrop 6609
#define CMD_ArrangeUncrop 6610
#define CMD_ArrangeDrill 6611
#define CMD_ViewOutline 6700
#define CMD_ViewLayout 6701
#define CMD_EditPreviewRender 6702
#define CMD_EditFinalRender 6703

// Help and plug-ins
#define CMD_HelpContents 6801
#define CMD_HelpSearch 6802
#define CMD_HelpOnHelp 6803
#define CMD_HelpFind 6804
#define CMD_HelpAbout 6806
#define CMD_HelpWhatsNew 6807
#define CMD_HelpTutorial 6808
#define CMD_ExecPlugin 6900
#define CMD_PluginFirst 6901               // plug-ins in the order they were found
#define CMD_PluginLast 7000

// Layers and recent files
#define CMD_LayersOptions 7310
#define CMD_FileOpenLast 9000
#define CMD_FileOpenRecentFirst 9000       // recent files: 9000 + entry, added at run time
#define CMD_FileOpenRecentLast 9009

// Lasso nodes
#define CMD_LassoNodeDelete 28302
#define CMD_LassoNodeAdd 28303
#define CMD_LassoNodeBreak 28304
#define CMD_LassoNodeJoin 28305
#define CMD_LassoNodeCusp 28306
#define CMD_LassoNodeFlat 28307
#define CMD_LassoNodeAsymm 28308
#define CMD_LassoNodeSymm 28309
#define CMD_LassoNodeLine 28310
#define CMD_LassoNodeCurv 28311

// Mask commands
#define CMD_MaskOff 30901
#define CMD_MaskInside 30904
#define CMD_MaskOutside 30905
#define CMD_MaskInvert 30906
#define CMD_MaskWipe 30907
#define CMD_MaskErase 30908
#define CMD_MaskShow 30911              // no name: show the alpha mask

// Lasso files
#define CMD_LassoLoad 31106
#define CMD_LassoSave 31107
#define CMD_LassoMerge 31108
#define CMD_LassoSaveSelected 31109

// Queue files by number; the name part of each command's string is the file.
#define CMD_QueueFileFirst 4001              // "Macro_1.QUE" .. "Macro_9.QUE", "Macro_A.QUE" .. "Macro_Z.QUE"
#define CMD_QueueFileLast 4035
#define CMD_QueueButtonFirst 4100            // toolbar queue buttons (names from the toolbar)
#define CMD_QueueButtonLast 4299
#define CMD_QueueKeyFirst 5001               // "Macro SF1.QUE" .. "Macro SF12.QUE", CF.., AF..: Shift, Ctrl, Alt + F1..F12
#define CMD_QueueKeyLast 5036

// Internal commands that the dispatcher and the panels send to the objects hook.
#define CMD_ObjTakeFillColor 2140       // primary colour from the selected object's fill
#define CMD_ObjTakeEdgeColor 2141       // secondary colour from the selected object's edge
#define CMD_ObjTakeTransparency 2142    // transparency from the selected object
#define CMD_ObjGetEdges 2143            // edge options of the selected object into lParam
#define CMD_ObjTakeTextOptions 2144     // text settings from the selected text object
#define CMD_ObjTakeRamp 2145            // ramp settings from the selected object
#define CMD_ObjAskBitmapFill 2146       // may the bitmap fill options run
#define CMD_ObjSyncEditMode 2147        // edit mode from the layer's outline state
#define CMD_ObjTakeSoftness 2149        // softness from the selected object
#define CMD_ObjTakeShadow 2150          // shadow settings from the selected object
#define CMD_ObjOverlayShown 6180        // overlay shown again
#define CMD_ObjOverlayHidden 6181       // overlay hidden for an image operation
#define CMD_ObjRemoveAllLassos 6185     // remove all lassos
#define CMD_ObjLeaveSelection 6186      // finish or drop the selection
#define CMD_ObjShowOverlay 6187         // show the overlay, tool from the options
#define CMD_ObjHideOverlay 6188         // hide the overlay, tool from the options
#define CMD_ObjFollowDrawMode 6189      // follow the image's draw-mode flag
#define CMD_ObjLayersChanged 7320       // a layer's visibility changed
#define CMD_ObjLayerAdded 7321          // a layer was added
#define CMD_ObjLayerDeleted 7322        // a layer and its objects were deleted (lParam layer id)
#define CMD_ObjLayerMerged 7323         // a layer was deleted, its objects kept (lParam layer id)
#define CMD_ObjLayersReordered 7324     // layer order or visibility changed
#define CMD_ObjLayerUnusable 7325       // a layer's editing state changed

// ---- Strings that are not commands.

// Program words and file names
#define IDS_PROGRAMNAME 1800
#define IDS_TEMPPREFIX 1801
#define IDS_SETTINGSFILE 1802
#define IDS_HELPFILE 1803
#define IDS_TUTORIALHELPFILE 1804

// New image dialog
#define IDS_NEWIMAGE_SIZE 1950
#define IDS_UNITS_PIXELS 1972
#define IDS_UNITS_INCHES 1973
#define IDS_UNITS_MILLIMETERS 1974
#define IDS_UNITS_POINTS 1975
#define IDS_PRESET_NONE 1980
#define IDS_PRESET_DEFAULT 1981
#define IDS_PRESET_SCREEN 1982
#define IDS_PRESET_IMAGE 1983
#define IDS_PRESET_CLIPBOARD 1984
#define IDS_PRESET_COPYCLIPBOARD 1985
#define IDS_PRESET_SYSCLIPBOARD 1986
#define IDS_PRESET_COPYSYSCLIPBOARD 1987
#define IDS_PRESET_2K 1988
#define IDS_PRESET_4K 1989
#define IDS_PRESET_8K 1990
#define IDS_PRESET_16K 1991
#define IDS_PROPORTION_DEFAULT 1995
#define IDS_PROPORTION_35MM 1996
#define IDS_PROPORTION_4X5 1997
#define IDS_PROPORTION_SQUARE 1998

// Hover tips of windows that are not commands, and dialog captions
#define IDS_TIP_STATUS_MESSAGE 2021
#define IDS_TIP_STATUS_CHANNELS 2022
#define IDS_TIP_STATUS_CALCULATE 2023
#define IDS_TIP_STATUS_MASK 2024
#define IDS_TIP_STATUS_APPLY 2025
#define IDS_TIP_STATUS_TOOL 2026
#define IDS_TIP_STATUS_QUEUE 2027
#define IDS_TIP_STATUS_MEMORY 2028
#define IDS_TIP_STATUS_UNDOLAMP 2030
#define IDS_TIP_STATUS_DISKLAMP 2031
#define IDS_TIP_OBJSOFTNESS 2119
#define IDS_TIP_TOOLBOXMASKERASE 2127
#define IDS_BRUSH_PAINTINGMODE 2849

// Colour bar tips, Photo CD curves, effect dialog lists, recent-file tips
#define IDS_TIP_COLORBAR_LEFT 7100
#define IDS_TIP_COLORBAR_RIGHT 7101
#define IDS_TIP_COLORBAR_PATCHES 7102
#define IDS_TIP_OPENLASTIMAGE 9020
#define IDS_TIP_OPENLASTOBJS 9021
#define IDS_PCDCURVE_NONE 7950
#define IDS_PCDCURVE_STOCK1 7951
#define IDS_PCDCURVE_STOCK2 7952
#define IDS_PCDCURVE_STOCK3 7953
#define IDS_PCDCURVE_STOCK4 7954
#define IDS_PCDCURVE_STOCK5 7955
#define IDS_PCDCURVE_STOCK6 7956
#define IDS_PCDCURVE_STOCK7 7957
#define IDS_PCDCURVE_STOCK8 7958
#define IDS_PCDCURVE_STOCK9 7959
#define IDS_PCDCURVE_CUSTOM 7960
#define IDS_MOSAIC_TRIANGLE 9531
#define IDS_MOSAIC_RECTANGLE 9532
#define IDS_MOSAIC_PENTAGON 9533
#define IDS_MOSAIC_HEXAGON 9534
#define IDS_MOSAIC_OCTAGON 9535
#define IDS_MOSAIC_OVAL 9536
#define IDS_MOTION_LINEAR 9820
#define IDS_MOTION_RADIALIN 9821
#define IDS_MOTION_RADIALOUT 9822
#define IDS_MOTION_ZOOMIN 9823
#define IDS_MOTION_ZOOMOUT 9824
#define IDS_MOTION_SPINRIGHT 9825
#define IDS_MOTION_SPINLEFT 9826

// Status lines, titles and prompts
#define IDS_STATUS_READING 10002
#define IDS_STATUS_SAVING 10003
#define IDS_SELECTIMAGEFILE 10008
#define IDS_STATUS_DRAGBOX 10009
#define IDS_STATUS_MOVEBOX 10010
#define IDS_STATUS_CLICKIFOK 10011
#define IDS_STATUS_PRESSESC 10013
#define IDS_UNTITLED 10014
#define IDS_LOADLUTFILE 10027
#define IDS_SAVELUTFILE 10028
#define IDS_STATUS_MOVECURSOR 10029
#define IDS_PREFS_RESTART 10059
#define IDS_STATUS_DRAGGRIDPOINT 10060
#define IDS_STATUS_APPLYWARP 10061
#define IDS_STATUS_WARPBOX 10062
#define IDS_STATUS_MARQUEEPOINTS 10063
#define IDS_STATUS_WARPPROXY 10065
#define IDS_STATUS_DRAGFRAMEPOS 10066
#define IDS_STATUS_DRAGFRAMESIZE 10067
#define IDS_STATUS_DRAGFRAMEPERSP 10068
#define IDS_STATUS_WARPROWS 10069
#define IDS_STATUS_WARPCOLUMNS 10070
#define IDS_QUEUE_PAUSE 10071
#define IDS_QUEUE_RECORDON 10081
#define IDS_QUEUE_RECORDOFF 10082
#define IDS_CHANNEL_R 10111
#define IDS_CHANNEL_G 10112
#define IDS_CHANNEL_B 10113
#define IDS_CHANNEL_H 10114
#define IDS_CHANNEL_L 10115
#define IDS_CHANNEL_S 10116
#define IDS_CHANNEL_C 10117
#define IDS_CHANNEL_M 10118
#define IDS_CHANNEL_Y 10119
#define IDS_CHANNEL_K 10120
#define IDS_CHANNEL_A 10121
#define IDS_RAMPSPALETTE 10122
#define IDS_LOADCOLORPALETTE 10123
#define IDS_SAVECOLORPALETTE 10124
#define IDS_LOADWARPMESH 10125
#define IDS_SAVEWARPMESH 10126
#define IDS_RESIZE_CANVASMEMORY 10129
#define IDS_RESIZE_SOURCE 10130
#define IDS_RESIZE_NOSOURCE 10131
#define IDS_SELECTAUDIOFILE 10184
#define IDS_LOADGUIDES 10186
#define IDS_SAVEGUIDES 10187
#define IDS_GUIDES_COPYTONEW 10188
#define IDS_GUIDES_RESIZE 10189
#define IDS_GUIDES_MERGEPARTLY 10190
#define IDS_GUIDES_TOOMANY 10191
#define IDS_RULERGUIDES 10192
#define IDS_GUIDEUNITS_PIXELS 10195
#define IDS_GUIDEUNITS_INCHES 10196
#define IDS_GUIDEUNITS_MILLIMETERS 10197
#define IDS_GUIDEUNITS_POINTS 10198
#define IDS_SETVERTGUIDE 10199
#define IDS_SETHORZGUIDE 10200
#define IDS_LOADCALIBLUT 10201
#define IDS_SAVECALIBLUT 10202
#define IDS_SPLASH_SPILLFILE 10203
#define IDS_SPLASH_UNDOFILE 10204
#define IDS_SPLASH_CLIPFILE 10205
#define IDS_SPLASH_TOOLS 10206
#define IDS_FILTER_ALLIMAGES 10211
#define IDS_FILTER_ALLFILES 10212
#define IDS_QUEUE_CAPTION 10220
#define IDS_QUEUE_ERROR 10221
#define IDS_OPENQUEUEFILE 10222
#define IDS_SAVEQUEUEFILE 10223
#define IDS_LOADCUSTOMFILTER 10224
#define IDS_ASK_IMAGEPAGE 10225
#define IDS_STATUS_RENDERSTRIP 10226
#define IDS_STATUS_PRINTING 10231
#define IDS_SPLASH_MEMORY 10234
#define IDS_DRASSAVEOPTIONS 10238
#define IDS_QUEUE_NOCOMMAND 10245
#define IDS_QUEUE_DIALOGLINE 10246
#define IDS_SPLASH_WINTAB 10254
#define IDS_INSERTFILENAME 10257
#define IDS_QUEUE_SUSPENDED 10258
#define IDS_SAVECUSTOMFILTER 10261
#define IDS_FILTEROPTIONS 10265
#define IDS_TRACE_CAPTION 10273
#define IDS_TRACE_DONE 10274
#define IDS_TRACE_STARTING 10275
#define IDS_TRACE_POINTS 10276
#define IDS_TRACE_LINES 10277
#define IDS_TRACE_CURVES 10278
#define IDS_TRACE_SCANNING 10279
#define IDS_RANDOMTABLE 10284
#define IDS_LOADPCDLUT 10288
#define IDS_SAVEPCDLUT 10289
#define IDS_TUTORIALMISSING 10300

// Errors and questions
#define IDS_ASK_RUNPROGRAM 11008
#define IDS_ERR_OUTOFMEMORY 11011
#define IDS_ERR_NOFILENAME 11016
#define IDS_ERR_NOIMAGESTRUCT 11026
#define IDS_ERR_TEMPBUFFER 11027
#define IDS_ERR_CANCELLED 11028
#define IDS_ERR_DISKFULL 11034
#define IDS_ERR_UNKNOWNTYPE 11035
#define IDS_ERR_UNEXPECTEDEOF 11037
#define IDS_ERR_SPILLFULL 11041
#define IDS_ERR_VIRTUALMEMORY 11042
#define IDS_ERR_UNDOROW 11047
#define IDS_ERR_UNDOFULL 11048
#define IDS_ERR_CLIPSPILLFULL 11051
#define IDS_ERR_IMAGETOOWIDE 11059
#define IDS_ERR_BRUSHTOOLARGE 11062
#define IDS_ERR_FILLMEMORY 11066
#define IDS_ERR_LASSOMASK 11070
#define IDS_ERR_LASSOSOFTNESS 11071
#define IDS_ERR_PASTEOUTSIDE 11078
#define IDS_ERR_GLOWTOOLARGE 11080
#define IDS_ERR_SHADOWTOOLARGE 11081
#define IDS_ERR_EMBOSSTOOLARGE 11082
#define IDS_ERR_NOFILEINFO 11084
#define IDS_ERR_FRAMEPROXY 11091
#define IDS_ERR_CREATEWINDOW 11103
#define IDS_ERR_REGISTERCLASS 11106
#define IDS_ERR_WARPMESHFILE 11113
#define IDS_ASK_DPIONLY 11114
#define IDS_QUEUE_UNKNOWNCOMMAND 11117
#define IDS_QUEUE_SYNTAX 11118
#define IDS_QUEUE_RANGE 11119
#define IDS_QUEUE_RECORDERROR 11120
#define IDS_ERR_WARPMESHNAME 11122
#define IDS_ERR_WARPSOURCE 11123
#define IDS_QUEUE_NESTING 11129
#define IDS_QUEUE_NOPROGRAM 11130
#define IDS_ASK_REPLACEQUEUE 11132
#define IDS_ASK_LOADQUEUE 11133
#define IDS_PCD_OPENPACK 11134
#define IDS_PCD_NORESOLUTION 11135
#define IDS_PCD_SETRESOLUTION 11136
#define IDS_PCD_SETFORMAT 11137
#define IDS_PCD_SETPLANE 11138
#define IDS_PCD_OUTOFMEMORY 11139
#define IDS_PCD_GETBLOCK 11140
#define IDS_PCD_BADHANDLE 11141
#define IDS_PCD_LOADIMAGE 11142
#define IDS_PCD_READBITMAP 11143
#define IDS_PCD_CANCELLED 11144
#define IDS_IMPORTLIBERROR 11146
#define IDS_EXPORTLIBERROR 11147
#define IDS_QUEUE_MISSINGVALUE 11148
#define IDS_ERR_NOREQUIREDFILE 11155
#define IDS_ASK_BUSYOPEN 11157
#define IDS_ASK_BUSYSAVE 11158
#define IDS_ASK_REPLACEFILE 11160
#define IDS_ERR_NOCONFIGFILE 11163
#define IDS_TEXTNOTFOUND 11164
#define IDS_ERR_CLIPBOARDBUSY 11166
#define IDS_PRINT_NOBITMAPS 11174
#define IDS_PRINT_ERROR 11175
#define IDS_PRINT_STARTDOC 11177
#define IDS_PRINT_STARTPAGE 11178
#define IDS_PRINT_ABORTDOC 11179
#define IDS_PRINT_ENDPAGE 11180
#define IDS_PRINT_ENDDOC 11181
#define IDS_PRINT_STRETCHDIBITS 11182
#define IDS_PRINT_NOPRINTER 11184
#define IDS_PRINT_CREATEFONT 11193
#define IDS_PRINT_CAPTIONFIT 11194
#define IDS_QUEUE_SUSPENDTIME 11196
#define IDS_PCD_ERROR 11200
#define IDS_WMF_ERROR 11214
#define IDS_WMF_BITSSIZE 11215
#define IDS_WMF_BITSMEMORY 11216
#define IDS_WMF_GETBITS 11217
#define IDS_WMF_FROMBITS 11218
#define IDS_WMF_INVALID 11219
#define IDS_WMF_CREATEDIB 11220
#define IDS_LIBSTATUS_BASE 11221              // outside image-format library: base + status, at most 11244
#define IDS_LIBSTATUS_LAST 11244
#define IDS_PCDSTATUS_BASE 11133              // Photo CD library: base + status 1..11

// Task manager: toolbar bitmaps (numeric resources) and the tips of its buttons,
// each the string of the button's command number.
#define IDB_TMTOOLBAR_KILL 7010
#define IDB_TMTOOLBAR_SUSPEND 7011
#define IDB_TMTOOLBAR_RESUME 7012
#define IDB_TMTOOLBAR_HIDE 7013
#define IDB_TMTOOLBAR_INCRPRIO 7014
#define IDB_TMTOOLBAR_DECRPRIO 7015
#define IDB_TMTOOLBAR_INFO 7016
#define IDS_TIP_TMKILL 7000
#define IDS_TIP_TMSUSPEND 7001
#define IDS_TIP_TMRESUME 7002
#define IDS_TIP_TMHIDE 7003
#define IDS_TIP_TMINCRPRIO 7004
#define IDS_TIP_TMDECRPRIO 7005
#define IDS_TIP_TMINFO 7006

// The image and file information sheet.
#define IDD_IMAGEINFO 9900
#define IDD_TGAINFOPAGE 15900

#endif
