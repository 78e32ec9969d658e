// Resource numbers shared by the program's code and its resource script: command
// numbers (from the command list, commands.inc), string ids, menu positions and
// resource names. windres reads #defines only, and that is all it gets here.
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
#define MENUPOS_FILE 0  // both menus
#define MENUPOS_EDIT 1
#define MENUPOS_VIEW 2
#define MENUPOS_EFFECTS 3  // paint menu; Arrange in the draw menu
#define MENUPOS_IMAGE 4    // paint menu; Objects in the draw menu
#define MENUPOS_TOOLS 5
#define MENUPOS_WINDOW 6  // MDI window list is appended here
#define MENUPOS_HELP 7
#define MENUPOS_FILE_ACQUIRE 14  // paint File menu: acquire plug-ins
#define MENUPOS_FILE_EXPORT 15   // paint File menu: export plug-ins
#define MENUPOS_EFFECTS_FILTERS 4
#define MENUPOS_IMAGE_CALCULATE 2
#define MENUPOS_VIEW_ZOOM 2  // both menus

// ---- Commands: the numbers of the command list, commands.inc. Code gets them as
// constants; windres reads macros only, so the build writes them out as
// #defines for the resource script (commandids.cmake).
#ifndef RC_INVOKED
#define COMMAND(Id, number, ...) constexpr int CMD_##Id = number;
#define COMMAND_AS(Id, number, ...) constexpr int CMD_##Id = number;
#define COMMAND_UNNAMED(Id, number, ...) constexpr int CMD_##Id = number;
#define COMMAND_NO_ROW(Id, number) constexpr int CMD_##Id = number;
#define COMMAND_RANGE(Id, first, last, ...) constexpr int CMD_##Id##First = first, CMD_##Id##Last = last;
#define COMMAND_RANGE_AS(Id, first, last, Name, ...) \
  constexpr int CMD_##Id##First = first, CMD_##Id##Last = last, CMD_##Name = first;
#include "commands.inc"
#else
#include "commandids.h"
#endif

// Messages that the dispatcher and the panels send to the objects hook as
// WM_COMMAND: not commands, so no name and no row.
#define CMD_ObjTakeFillColor 2140     // primary colour from the selected object's fill
#define CMD_ObjTakeEdgeColor 2141     // secondary colour from the selected object's edge
#define CMD_ObjTakeTransparency 2142  // transparency from the selected object
#define CMD_ObjGetEdges 2143          // edge options of the selected object into lParam
#define CMD_ObjTakeTextOptions 2144   // text settings from the selected text object
#define CMD_ObjTakeRamp 2145          // ramp settings from the selected object
#define CMD_ObjAskBitmapFill 2146     // may the bitmap fill options run
#define CMD_ObjSyncEditMode 2147      // edit mode from the layer's outline state
#define CMD_ObjTakeSoftness 2149      // softness from the selected object
#define CMD_ObjTakeShadow 2150        // shadow settings from the selected object
#define CMD_ObjOverlayShown 6180      // overlay shown again
#define CMD_ObjOverlayHidden 6181     // overlay hidden for an image operation
#define CMD_ObjRemoveAllLassos 6185   // remove all lassos
#define CMD_ObjLeaveSelection 6186    // finish or drop the selection
#define CMD_ObjShowOverlay 6187       // show the overlay, tool from the options
#define CMD_ObjHideOverlay 6188       // hide the overlay, tool from the options
#define CMD_ObjFollowDrawMode 6189    // follow the image's draw-mode flag
#define CMD_ObjLayersChanged 7320     // a layer's visibility changed
#define CMD_ObjLayerAdded 7321        // a layer was added
#define CMD_ObjLayerDeleted 7322      // a layer and its objects were deleted (lParam layer id)
#define CMD_ObjLayerMerged 7323       // a layer was deleted, its objects kept (lParam layer id)
#define CMD_ObjLayersReordered 7324   // layer order or visibility changed
#define CMD_ObjLayerUnusable 7325     // a layer's editing state changed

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
#define IDS_STATUS_MOVEBOXFIT 10012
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
#define IDS_NOWINHELP 10301
#define IDS_ASK_FREEUNDO 10302
#define IDS_NOTINVERSION 10303
#define IDS_PHOTOCDIMPORT 10304
#define IDS_ASK_CUTFULL 10308
#define IDS_ASK_COPYFULL 10309
#define IDS_ASK_CLEARFULL 10310
#define IDS_ASK_SAVEIMAGE 10311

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
#define IDS_ERR_FILENOTFOUND 11300
#define IDS_QUEUE_ALREADYPLAYING 11301
#define IDS_PCD_ERROR 11200
#define IDS_WMF_ERROR 11214
#define IDS_WMF_BITSSIZE 11215
#define IDS_WMF_BITSMEMORY 11216
#define IDS_WMF_GETBITS 11217
#define IDS_WMF_FROMBITS 11218
#define IDS_WMF_INVALID 11219
#define IDS_WMF_CREATEDIB 11220
#define IDS_LIBSTATUS_BASE 11221  // outside image-format library: base + status, at most 11244
#define IDS_LIBSTATUS_LAST 11244
#define IDS_PCDSTATUS_BASE 11133  // Photo CD library: base + status 1..11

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
#define IDD_MULTIPAGE 32160

// The file dialogs and the save options.
#define IDD_IMAGEFILEDLG 2050
#define IDD_IMAGEFILEDLGOLD 2000
#define IDD_FILEDLG 2060
#define IDD_FILEINFO 9960
#define IDD_BUSYFILEINFO 9965
#define IDD_SELECTDIRECTORY 32500
#define IDD_SAVEOPTIONS 32100
#define IDD_TIFSAVEOPTIONS 32150
#define IDD_SAVEOPTIONSNOBITS 32151
#define IDD_JPEGQUALITY 32152
#define IDD_TGASAVEOPTIONS 32153
#define IDD_ALPHASAVEOPTIONS 32154
#define IDD_CMYKSAVEOPTIONS 32156

// Photo CD: the PhotoCD Options dialog and the colour-correction dialog.
#define IDD_PHOTOCDOPTIONS 32000
#define IDC_PCD_RES128 32003
#define IDC_PCD_RES256 32004
#define IDC_PCD_RES512 32005
#define IDC_PCD_RES1024 32006
#define IDC_PCD_RES2048 32007
#define IDC_PCD_RES4096 32008
#define IDC_PCD_COLORCORRECT 7920
#define IDD_PCDCOLORCORRECT 7920
#define IDC_PCD_PREVIEW 7921
#define IDC_PCD_BRIGHTNESS 7922
#define IDC_PCD_RED 7924
#define IDC_PCD_GREEN 7926
#define IDC_PCD_BLUE 7928
#define IDC_PCD_SATURATION 7930
#define IDC_PCD_GAMUT 7932
#define IDC_PCD_SCENEBALANCE 7933
#define IDC_PCD_CURVES 7934
#define IDC_PCD_RESET 7935
#define IDC_PCD_GRAPH 7936
#define IDC_PCD_LOAD 7937
#define IDC_PCD_SAVE 7938
#define IDC_PCD_HELP 6820
// The Open Metafile dialog.
#define IDD_OPENMETAFILE 16100
#define IDC_WMF_WIDTH 16101
#define IDC_WMF_HEIGHT 16102
#define IDC_WMF_ASPECT 16103
#define IDC_WMF_ANTIALIAS 16104
#define IDC_WMF_HELP 6820
#define IDD_COLORPLANE 31000
#define IDD_WINDOWLINK 31300
#define IDD_ALPHAMASK 30900
#define IDD_LASSOOPTIONS 31100
// The controls of the masks, effects and filters dialogs. Where a dialog's
// choice is stored as its control's id (a colour model, a link mode, a
// Relief angle), the value is this id too.
#define IDC_HELPBUTTON 6820  // every dialog's Help button
// The effect preview's picture box, at the left of each filter dialog.
#define IDC_PREVIEW 7500

// Filter Options, Sharpen, Relief and Unsharp Options.
#define IDC_FILTER_RADIUSX 30801
#define IDC_FILTER_RADIUSY 30802
#define IDC_SHARPEN_LOW 30811  // .. 30813 high
#define IDC_SHARPEN_MEDIUM 30812
#define IDC_SHARPEN_HIGH 30813
#define IDC_RELIEF_45 30821  // .. 30824 the 315 degrees
#define IDC_RELIEF_135 30822
#define IDC_RELIEF_225 30823
#define IDC_RELIEF_315 30824
#define IDC_RELIEF_NATURAL 30825
#define IDC_RELIEF_PALETTE 30826
#define IDC_UNSHARP_LIMIT 30831
#define IDC_UNSHARP_PERCENT 30832

// Custom Filter Options: the 7 by 7 kernel grid is 7620 + 7 x row + column.
#define IDC_CUSTOM_DIVISOR 7601
#define IDC_CUSTOM_ABS 7602
#define IDC_CUSTOM_BROWSE 7603
#define IDC_CUSTOM_FILES 7604
#define IDC_CUSTOM_SAVE 7605
#define IDC_CUSTOM_LOAD 7606
#define IDC_CUSTOM_PATH 7607
#define IDC_CUSTOM_SIZE 7608
#define IDC_CUSTOM_CELL0 7620
#define IDC_CUSTOM_CELLLAST 7668

// Preview Options.
#define IDC_PREVIEW_DISABLE 9601
#define IDC_PREVIEW_SLIDER 9603
#define IDC_PREVIEW_VALUE 9604
#define IDC_PREVIEW_CALC 9605
#define IDC_PREVIEW_MENUONLY 9606

// Alpha Mask Options.
#define IDC_MASK_OFF 30901
#define IDC_MASK_BUILD 30902
#define IDC_MASK_USE 30903
#define IDC_MASK_INSIDE 30904
#define IDC_MASK_OUTSIDE 30905
#define IDC_MASK_INVERT 30906
#define IDC_MASK_WIPE 30907
#define IDC_MASK_ERASE 30908
#define IDC_MASK_LEVEL 30909
#define IDC_MASK_LEVELTEXT 30910
#define IDC_MASK_SHOW 30911

// Color Plane Options: the model, the five plane checks (first to alpha), and
// per plane a spin button and its label.
#define IDC_PLANE_RGB 31001
#define IDC_PLANE_HLS 31002
#define IDC_PLANE_CMYK 31003
#define IDC_PLANE_CHECK1 31010
#define IDC_PLANE_CHECK2 31011
#define IDC_PLANE_CHECK3 31012
#define IDC_PLANE_BLACK 31013
#define IDC_PLANE_ALPHA 31014
#define IDC_PLANE_SPIN1 31020
#define IDC_PLANE_SPIN2 31021
#define IDC_PLANE_SPIN3 31022
#define IDC_PLANE_SPIN4 31023
#define IDC_PLANE_LABEL1 31030
#define IDC_PLANE_LABEL2 31031
#define IDC_PLANE_LABEL3 31032
#define IDC_PLANE_LABEL4 31033

// Lasso Options.
#define IDC_LASSO_INSIDE 31102
#define IDC_LASSO_OUTSIDE 31103
#define IDC_LASSO_ANTIALIAS 31104
#define IDC_LASSO_SOFTNESS 31105
#define IDC_LASSO_LOAD 31106
#define IDC_LASSO_SAVE 31107
#define IDC_LASSO_MERGE 31108
#define IDC_LASSO_SAVESELECTED 31109

// Link Options: the five modes, the target's name, zoom or tile, the offsets
// and the source list.
#define IDC_LINK_DEFAULT 31301
#define IDC_LINK_IMAGETOIMAGE 31302
#define IDC_LINK_IMAGETOALPHA 31303
#define IDC_LINK_ALPHATOALPHA 31304
#define IDC_LINK_ALPHATOIMAGE 31305
#define IDC_LINK_TARGET 31307
#define IDC_LINK_ZOOM 31308
#define IDC_LINK_TILE 31309
#define IDC_LINK_OFFSETX 31310
#define IDC_LINK_OFFSETY 31311
#define IDC_LINK_SOURCE 31312
#define IDD_QUEUESUSPENDED 7400
#define IDC_QUEUESUSPEND_TEXT 7401
#define IDC_QUEUESUSPEND_HIDE 7402
#define IDC_QUEUESUSPEND_TITLE 7403

// The densitometer's readout and its options.
#define IDD_DENSITOMETER 2900
#define IDD_DENSITOMETEROPTIONS 2930
#define IDD_FILTEROPTIONS 30800
#define IDD_FILTERSHARPEN 30810
#define IDD_FILTERRELIEF 30820
#define IDD_FILTERUNSHARP 30830
#define IDD_FILTERCUSTOM 7600
#define IDD_PREVIEWOPTIONS 9600

// The colour effects' options dialogs (each with the preview box 7500).
#define IDD_REMAP 30300
#define IDC_REMAP_RAMP1 30301   // hue, lightness, saturation ramps: 30301-30303
#define IDC_REMAP_SPIN1 30304   // in first, in last, out first, out last per plane: 30304-30315
#define IDC_REMAP_CHECK1 30322  // planes remapped: 30322-30324
#define IDC_REMAP_PICK 30325
#define IDD_HICON 30400
#define IDC_HICON_RAMP 30401
#define IDC_HICON_LOW 30402
#define IDC_HICON_HIGH 30403
#define IDC_HICON_PICK 30407
#define IDD_POSTERIZE 30500
#define IDC_POSTER_RAMP1 30501  // hue, lightness, saturation ramps: 30501-30503
#define IDC_POSTER_SPIN1 30504  // first and last per plane: 30504-30509
#define IDC_POSTER_PALETTE 30510
#define IDC_POSTER_HUE 30515
#define IDC_POSTER_LIT 30516
#define IDC_POSTER_SAT 30517
#define IDC_POSTER_PICK 30518
#define IDC_POSTER_RANGE1 30519  // the palette range: 30519-30520
#define IDD_MONOCHROME 30600
#define IDC_MONO_FIRST 30601  // the methods' radio buttons: 30601-30614
#define IDC_MONO_LAST 30614
#define IDD_IMAGECONTROL 30700
#define IDC_IMGCTL_GRAPH 30702
#define IDC_IMGCTL_LINE 30703  // curve types: 30703-30706
#define IDC_IMGCTL_FREE 30706
#define IDC_IMGCTL_RGB 30707
#define IDC_IMGCTL_CMY 30708
#define IDC_IMGCTL_HLS 30709
#define IDC_IMGCTL_CHANNEL1 30710  // channels 0-2: 30710-30712
#define IDC_IMGCTL_VALUE 30720     // contrast, or gamma
#define IDC_IMGCTL_BRIGHTNESS 30721
#define IDC_IMGCTL_READOUT 30722  // the densitometer's readout
#define IDC_IMGCTL_CMYK1 30723    // the CMYK channels: 30723-30726
#define IDC_IMGCTL_LOADLUT 30730
#define IDC_IMGCTL_SAVELUT 30731
#define IDC_IMGCTL_PICK 30728  // the densitometer's pick; modes IC_DIRECT and IC_THRULUT
// The preview while a curve is edited: Real Time or Delay, for RGB and CMY
// curves (30734, 30735) and for HLS curves (30736, 30737).
#define IDC_IMGCTL_REALTIME 30734
// The colour dialogs' button faces (resources/colourfx/draw.py).
#define BMP_IMAGECTRL_LINE 30740  // the four curve types: 30740-30743
#define BMP_IMAGECTRL_GAMMA 30741
#define BMP_IMAGECTRL_CURVE 30742
#define BMP_IMAGECTRL_FREE 30743
#define BMP_DENSITOMETER 30744
#define BMP_POSTER_PALETTE 30745
#define IDD_PIXELLATE 9300
#define IDC_PIXELLATE_WIDTH 9301
#define IDC_PIXELLATE_HEIGHT 9302
#define IDC_PIXELLATE_SAMPLE 9304
#define IDC_PIXELLATE_AVERAGE 9305
#define IDC_PIXELLATE_ALIGN 9306
// Pointillize Options: its controls are the block's values (9401 oval ..
// 9431 re-seed).
#define IDD_POINTILLIZE 9400
#define IDC_PT_OVAL 9401
#define IDC_PT_RECT 9402
#define IDC_PT_WIDTH 9403
#define IDC_PT_HEIGHT 9404
#define IDC_PT_VARYSIZE 9405
#define IDC_PT_SIZEHUE 9406
#define IDC_PT_SIZESAT 9408
#define IDC_PT_RANDSIZE 9409
#define IDC_PT_SIZEMIN 9410
#define IDC_PT_SIZEMAX 9411
#define IDC_PT_ANGLE 9412
#define IDC_PT_VARYANGLE 9413
#define IDC_PT_ANGLEHUE 9414
#define IDC_PT_ANGLESAT 9416
#define IDC_PT_RANDANGLE 9417
#define IDC_PT_ANGLEMIN 9418
#define IDC_PT_ANGLEMAX 9419
#define IDC_PT_OVERLAPX 9420
#define IDC_PT_OVERLAPY 9421
#define IDC_PT_RANDPOSN 9422
#define IDC_PT_POSNRANGE 9423
#define IDC_PT_OVERUNDER 9424
#define IDC_PT_ANTIALIAS 9425
#define IDC_PT_IMAGE 9426
#define IDC_PT_CANVAS 9427
#define IDC_PT_RANDSHAPE 9428
#define IDC_PT_SHAPERANGE 9429
#define IDC_PT_RANDTABLE 9430
#define IDC_PT_RESEED 9431

// The shape effects' options dialogs (each with the preview box 7500).
#define IDD_GLOW 30000
#define IDC_GLOW_SOFTNESS 30001
#define IDC_GLOW_THICKNESS 30002
#define IDC_GLOW_UNDER 30003
#define IDC_GLOW_OVER 30004
#define IDC_GLOW_BOX 30005
#define IDC_GLOW_ROUND 30006
#define IDC_GLOW_COLOR 30007
#define IDD_SHADOW 30100
#define IDC_SHADOW_SOFTNESS 30101
#define IDC_SHADOW_DROPX 30102
#define IDC_SHADOW_DROPY 30103
#define IDC_SHADOW_UNDER 30104
#define IDC_SHADOW_OVER 30105
#define IDC_SHADOW_COLOR 30106
#define IDD_EMBOSS 30200
#define IDC_EMBOSS_ANGLE1 30201  // angles 0, 45 .. 315: 30201-30208
#define IDC_EMBOSS_ANGLE8 30208
#define IDC_EMBOSS_SIZE 30209
#define IDC_EMBOSS_UNDER 30210
#define IDC_EMBOSS_OVER 30211
#define IDC_EMBOSS_HILIGHT 30212
#define IDC_EMBOSS_SHADOW 30213
#define IDD_MOTION 9800
#define IDC_MOTION_DISTANCE 9801
#define IDC_MOTION_ANGLE 9802
#define IDC_MOTION_TYPE 9803
#define IDC_MOTION_ACCEL 9804
#define IDC_MOTION_DOUBLE 9805
#define IDC_MOTION_INTENSITY 9806
#define IDC_MOTION_MASKED 9807

// The Layers palette (its caption bar, list, name field, add and delete
// buttons), the state bitmaps of its rows, and its options dialog with the
// three delete choices (the values of LayersDeleteOption).
#define IDD_LAYERS 7300
#define IDC_LAYERS_CAPTION 7301
#define IDC_LAYERS_LIST 7302
#define IDC_LAYERS_NAME 7303
#define IDC_LAYERS_ADD 7304
#define IDC_LAYERS_DELETE 7305
#define IDD_LAYERSOPTIONS 7350
#define IDC_LAYERS_ASK 7351
#define IDC_LAYERS_DELETEOBJECTS 7352
#define IDC_LAYERS_MOVEOBJECTS 7353
#define BMP_LAYERS_ADD 7370
#define BMP_LAYERS_DEL 7371
#define BMP_LAYERS_ACTIVE 7372
#define BMP_LAYERS_INACTIVE 7373
#define BMP_LAYERS_EDIT 7374
#define BMP_LAYERS_NOEDIT 7375
#define BMP_LAYERS_VISIBLE 7376
#define BMP_LAYERS_INVISIBLE 7377

// The New Image dialog and its orientation icons
#define IDD_NEWIMAGE 1900
#define IDC_NEWIMAGE_WIDTH 1951
#define IDC_NEWIMAGE_UNITS 1952
#define IDC_NEWIMAGE_HEIGHT 1953
#define IDC_NEWIMAGE_SIZEBOX 1954
#define IDC_NEWIMAGE_DPI 1955
#define IDC_NEWIMAGE_PROPORTION 1958
#define IDC_NEWIMAGE_PRESETS 1959
#define IDC_NEWIMAGE_ORIENTATION 1960
#define IDC_NEWIMAGE_CANVAS 1961
#define IDC_NEWIMAGE_RGB 1962
#define IDC_NEWIMAGE_CMYK 1963
#define ICO_LANDSCAPE 5050
#define ICO_PORTRAIT 5051

// The Toolbox and the lasso box
#define IDD_TOOLBOX 2100
#define IDD_LASSOBOX 2600

// Paste Options
#define IDD_PASTEOPTIONS 31200
#define IDC_PASTE_SHOW 31201
#define IDC_PASTE_NONE 31202
#define IDC_PASTE_CLEAR 31203
#define IDC_PASTE_ALPHA 31204
#define IDC_PASTE_MATTE 31205
#define IDC_PASTE_CALC 31206
#define IDC_PASTE_SCALEX 31209
#define IDC_PASTE_SCALEY 31210
#define IDC_PASTE_ANGLE 31211
#define IDC_PASTE_SKEW 31212
#define IDC_PASTE_HORZ 31213
#define IDC_PASTE_VERT 31214
#define IDC_PASTE_SCALEQ 31215
#define IDC_PASTE_ROTATEQ 31216
#define IDC_PASTE_TRANSPARENT 31217
#define IDC_PASTE_OPACITYTEXT 31219
#define IDC_PASTE_WIDTH 31220
#define IDC_PASTE_HEIGHT 31221
#define IDC_PASTE_OPACITY 31222
#define IDC_PASTE_OFFSETS 31223
#define IDC_PASTE_MIRRORX 31224
#define IDC_PASTE_INVERTY 31225
#define IDC_PASTE_LOCK 31226
#define BMP_PASTE_ULOKPROP 31227
#define BMP_PASTE_LOCKPROP 31228

// Resize / Rotate Options
#define IDD_RESIZEROTATE 31800
#define IDC_RESIZE_FULL 31801
#define IDC_RESIZE_WINDOW 31802
#define IDC_RESIZE_CLIPBOARD 31803
#define IDC_RESIZE_FILE 31804
#define IDC_RESIZE_MIRRORX 31805
#define IDC_RESIZE_INVERTY 31806
#define IDC_RESIZE_SCALEX 31807
#define IDC_RESIZE_SCALEY 31808
#define IDC_RESIZE_WIDTH 31809
#define IDC_RESIZE_HEIGHT 31810
#define IDC_RESIZE_ANGLE0 31811
#define IDC_RESIZE_ANGLE90 31812
#define IDC_RESIZE_ANGLE180 31813
#define IDC_RESIZE_ANGLE270 31814
#define IDC_RESIZE_DEGREES 31815
#define IDC_RESIZE_SCALEQ 31817
#define IDC_RESIZE_ROTATEQ 31818
#define IDC_RESIZE_LEFT 31819
#define IDC_RESIZE_RIGHT 31820
#define IDC_RESIZE_TOP 31821
#define IDC_RESIZE_BOTTOM 31822
#define IDC_RESIZE_CANVASW 31823
#define IDC_RESIZE_CANVASH 31824
#define IDC_RESIZE_DPI50 31825
#define IDC_RESIZE_DPI75 31826
#define IDC_RESIZE_DPI150 31827
#define IDC_RESIZE_DPI300 31828
#define IDC_RESIZE_DPI 31829
#define IDC_RESIZE_PIXELS 31832
#define IDC_RESIZE_INCHES 31833
#define IDC_RESIZE_MM 31834
#define IDC_RESIZE_POINTS 31835
#define IDC_RESIZE_LOCKPROP 31836
#define IDC_RESIZE_LOCKSIZE 31837
#define IDC_RESIZE_RESET 31838
#define IDC_RESIZE_SOURCETEXT 31839
#define IDC_RESIZE_CANVASTEXT 31840
#define IDC_RESIZE_PROPORTION 31841
// The region pick's answer to the dialog (WM_COMMAND, HIWORD 1 on success)
#define IDC_RESIZE_PICKED 6090

#endif
