// The settings' variables with their built-in defaults, the program folders,
// and the settings file on disk: read at start-up, written at exit through a
// new file that replaces the old one only when it is complete.
#include "core/settings/settings.h"
#include "core/app/app.h"
#include "core/runtime/options.h"
#include "core/runtime/runtime.h"
#include "core/util/paths.h"
#include "panels/panels.h"
#include "resources/resource.h"
#include <algorithm>
#include <cstring>
#include <string>

// Application core.
int32_t g_AspectCorrectAt1to1;
int16_t g_AspectScreen;
char g_BackupFileExtension[16] = "BAK";
int32_t g_DumpCurrentBlocks = 1;
char g_FileMenuDrawName1[260];
char g_FileMenuDrawName2[260];
char g_FileMenuDrawName3[260];
char g_FileMenuDrawName4[260];
char g_FileMenuDrawName5[260];
char g_FileMenuDrawName6[260];
char g_FileMenuDrawName7[260];
char g_FileMenuDrawName8[260];
char g_FileMenuDrawName9[260];
char g_FileMenuDrawNameA[260];
char g_FileMenuImageName1[260];
char g_FileMenuImageName2[260];
char g_FileMenuImageName3[260];
char g_FileMenuImageName4[260];
char g_FileMenuImageName5[260];
char g_FileMenuImageName6[260];
char g_FileMenuImageName7[260];
char g_FileMenuImageName8[260];
char g_FileMenuImageName9[260];
char g_FileMenuImageNameA[260];
int32_t g_FileMenuMaxNames = 5;
int32_t g_FileMenuNamesCase = 1;
int32_t g_FileOpenMode;
int32_t g_FileSaveMode;
int32_t g_FullScreenItems = 0x80;
int32_t g_HeapMemory = 2097152;
int32_t g_ImageMemoryFromTotal = 1;
int32_t g_KeyRepeatTimes = 10;
int32_t g_LRUSwapping = 1;
int32_t g_MainWindowPosition[4];
int32_t g_MainWindowState;
int32_t g_MaxImageMemory = 50;
int32_t g_MaxImageWidth = 16384;
int32_t g_MaxUndoLevels = 99;
int32_t g_MDIWindowColorBlu;
int32_t g_MDIWindowColorGrn;
int32_t g_MDIWindowColorRed;
int32_t g_MDIWindowOffsetX;
int32_t g_MDIWindowOffsetY;
int32_t g_NoLoadNonTop;
int32_t g_NoLoadOnSave;
int32_t g_NoSwapNonTop;
int32_t g_NoSwapOnSave = 1;
int32_t g_PersonalityApplyEfxOnSel;
int32_t g_PriorityDefaultProcess = 32;
int32_t g_PriorityDefaultThread = -1;
int32_t g_ProcessorsInSystem;
int32_t g_ProxyInitPercent = 90;
int32_t g_RandomNumberSeed;
int32_t g_ScrollStep = 8;
int32_t g_SpillFileMaxSize = 2147483647;
int32_t g_SpillFileMinSize = 262144;
int32_t g_SpillFileNoSwap;
char g_SpillFilePathImage[260];
char g_SpillFilePathUndo[260];
int32_t g_SpillFileRemove = 1;
int32_t g_StatusWindowChild = 1;
int32_t g_StatusWindowVisible = 1;
int32_t g_TaskManagerPosition[2] = {-1, -1};
int32_t g_TaskManagerRolledUp;
int32_t g_TaskManagerVisible;
int32_t g_UndoEnabled = 1;
int32_t g_UndoFileMaxSize = 2147483647;
int32_t g_UndoFileMinSize = 262144;
int32_t g_UndoFileNoSwap;
int32_t g_UndoFileRemove = 1;
int32_t g_UndoLevels = 1;
int32_t g_UpdateNonTopVIW = 1;
int32_t g_VICacheFlags = 4;
int32_t g_VICacheRows = 50;
int32_t g_VICacheThold;
int32_t g_VIWPreAlloc = 32;
int32_t g_VMBlockSize = 262144;
int32_t g_VMMType;
int32_t g_VMReserveBlocks = 4;
int32_t g_WarningFlags = 214;
int32_t g_WarnUserMemRights = 1;
char g_AcceleratorKeys[2402];

// Image files and acquisition.
int32_t g_AspectDefault = 100;
int16_t g_AspectImage = 100;
int32_t g_AssumeTIFAspect1to1 = 1;
int32_t g_ExplorerStyleDlgs = 1;
int32_t g_FileIOBufferSize = 65520;
int32_t g_FileSaveOrgHorz;
int32_t g_FileSaveOrgVert;
int32_t g_FileSavePreAlloc;
int32_t g_FileSaveWriteThrough;
int32_t g_FileTypeSelect = -3;
int32_t g_Film35ShortSideAt2K = 1366;
int32_t g_Film4x5ShortSideAt2K = 1536;
char g_ImportFilePath[260];
int32_t g_MaxImportSaveDepth = 32;
int32_t g_MetafileAspect = 100;
int32_t g_MetafileBits = 24;
int32_t g_MetafileFlag;
int32_t g_MetafileStripMaxMem = 4194304;
int32_t g_NoFastOpenOnRemovable = 1;
int32_t g_PhotoCDrowsPerStrip = 64;
int32_t g_PhotoCDuseKodakDLL = 64;
char g_PluginDefaultAcquire[261] = "TWAIN Source...";
char g_PluginDefaultExport[261] = "Magic Separator...";
int32_t g_PluginDisableHostErrorMsg;
char g_PluginFilePath[260];  // filled from the program folder
int32_t g_PluginFilterExecOnSelect = 1;
int32_t g_PluginSeparateWOWVDM = 1;
int32_t g_PluginSerialNumber;
int32_t g_ResolutionDefaultX = 300;
int32_t g_ResolutionDefaultY = 300;
char g_TGAextInfoAuthor[41];
char g_TGAextInfoComment1[81];
char g_TGAextInfoComment2[81];
char g_TGAextInfoComment3[81];
char g_TGAextInfoComment4[81];
int32_t g_TGAextInfoFlag = 1;
char g_TGAextInfoJobID[41];
int32_t g_UseInternalTIFCompressed = 3;

// Masks and effects.
int32_t g_AntiAliasDelayApply = 1;
int32_t g_AntiAliasMagicTool;
int32_t g_DisplaceEdges;
int32_t g_DisplaceFlag;
int32_t g_DisplaceMethod[2];
int32_t g_DisplaceOffset[2] = {0x80, 0x80};
int32_t g_DisplacePercent[2] = {100, 100};
int32_t g_EfxCustomDlgRect[4];
int32_t g_EfxDisplaceDlgRect[4];
int32_t g_EfxEmbossDlgRect[4];
int32_t g_EfxFilterDlgRect[4];
int32_t g_EfxGlowDlgRect[4];
int32_t g_EfxHiConDlgRect[4];
int32_t g_EfxMonoDlgRect[4];
int32_t g_EfxMosaicDlgRect[4];
int32_t g_EfxMotionDlgRect[4];
int32_t g_EfxPixellateDlgRect[4];
int32_t g_EfxPointillizeDlgRect[4];
int32_t g_EfxPosterDlgRect[4];
int32_t g_EfxReliefDlgRect[4];
int32_t g_EfxRemapDlgRect[4];
int32_t g_EfxShadowDlgRect[4];
int32_t g_EfxSharpDlgRect[4];
int32_t g_EfxUnsharpDlgRect[4];
int32_t g_EmbossAngle = 45;
ColorSwatch g_EmbossColorHighlight = {255, 255, 255, 255, 0, 255, 0, 255, 0, 0, 0, 0, 255, {}};
ColorSwatch g_EmbossColorShadow = {0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255, 255, {}};
int32_t g_EmbossPlacement = 30210;
int32_t g_EmbossSize = 2;
int32_t g_FilterBlurRadius[2] = {1, 1};
char g_FilterBrowsePath[260];  // filled from the program folder
int32_t g_FilterCustomCoeff1[7];
int32_t g_FilterCustomCoeff2[7];
int32_t g_FilterCustomCoeff3[7];
int32_t g_FilterCustomCoeff4[7];
int32_t g_FilterCustomCoeff5[7];
int32_t g_FilterCustomCoeff6[7];
int32_t g_FilterCustomCoeff7[7];
int32_t g_FilterCustomDivisor;
int32_t g_FilterCustomFlag;
char g_FilterCustomName[260];
int32_t g_FilterCustomSize[2];
int32_t g_FilterEdgesRadius[2] = {1, 1};
int32_t g_FilterExplodeRadius[2] = {1, 1};
char g_FilterFilePath[260];  // filled from the program folder
int32_t g_FilterOilRadius[2] = {1, 1};
int32_t g_FilterReliefAngle = 30821;
int32_t g_FilterReliefColor = 30825;
int32_t g_FilterReliefRadius[2] = {1, 1};
int32_t g_FilterSharpenLevel = 1;
int32_t g_FilterSharpenRadius[2] = {1, 1};
int32_t g_FilterSmearRadius[2] = {1, 1};
int32_t g_FilterUnsharpLimit;
int32_t g_FilterUnsharpPercent = 100;
int32_t g_FilterUnsharpRadius[2] = {1, 1};
ColorSwatch g_GlowColor = {255, 255, 255, 255, 0, 255, 0, 255, 0, 0, 0, 0, 255, {}};
int32_t g_GlowFilter = 30005;
int32_t g_GlowPlacement = 30003;
int32_t g_GlowSoftness = 2;
int32_t g_GlowThickness = 2;
ColorSwatch g_HiConColorHi = {255, 255, 255, 255, 0, 255, 0, 255, 0, 0, 0, 0, 255, {}};
ColorSwatch g_HiConColorLo = {0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255, 255, {}};
int32_t g_HiConLitIn[2] = {0, 255};
int32_t g_ImageCtrlDlgRect[4];
int32_t g_ImageCtrlDlgState;
int32_t g_ImageCtrlProxyUpdate = 3;
int32_t g_LassoAntiAlias;
int32_t g_LassoFillMode;
int32_t g_LassoSoftness;
char g_LutFilePath[260];  // filled from the program folder
ColorSwatch g_MaskOverlayColor = {255, 0, 255, 255, 255, 127, 213, 255, 0, 255, 0, 0, 255, {}};
int32_t g_MaskOverlayTrans = 192;
int32_t g_MaxEfxSize = 127;
int32_t g_MaxShadowDrop = 999;
int32_t g_MonoMethod1 = 30602;
int32_t g_MonoMethod2 = 30602;
int32_t g_MosaicAngleMinMax[2] = {-30, 30};
int32_t g_MosaicAngleOpts;
int32_t g_MosaicAngleVal;
int32_t g_MosaicBackgType = 9517;
int32_t g_MosaicBorderOpts;
int32_t g_MosaicBorderVal[2] = {20, 20};
int32_t g_MosaicFlag;
int32_t g_MosaicOffsetVal[2];
int32_t g_MosaicPosnRange = 1;
int32_t g_MosaicShapeId = 9532;
int32_t g_MosaicShapeRange = 1;
int32_t g_MosaicSizeMinMax[2] = {95, 105};
int32_t g_MosaicSizeOpts;
int32_t g_MosaicSizeVal[2] = {10, 10};
int32_t g_MotionAccel = 100;
int32_t g_MotionAngle = 90;
int32_t g_MotionDistance = 10;
int32_t g_MotionFlag;
int32_t g_MotionIntensity = 100;
int32_t g_MotionType;
int32_t g_PersonalityEdgesEnableOnSel;
int32_t g_PersonalityShadowEnableOnSel;
int32_t g_PixellateFlag;
int32_t g_PixellateMethod = 9305;
int32_t g_PixellateSize[2] = {10, 10};
int32_t g_PointillizeAngleMinMax[2] = {-45, 45};
int32_t g_PointillizeAngleOpts;
int32_t g_PointillizeAngleVal;
int32_t g_PointillizeBackgType = 9427;
int32_t g_PointillizeFlag;
int32_t g_PointillizeOverlapOpts;
int32_t g_PointillizeOverlapRange = 1;
int32_t g_PointillizeOverlapVal[2] = {50, 50};
int32_t g_PointillizeShapeId = 9401;
int32_t g_PointillizeShapeRange = 1;
int32_t g_PointillizeSizeMinMax[2] = {50, 150};
int32_t g_PointillizeSizeOpts;
int32_t g_PointillizeSizeVal[2] = {10, 10};
int32_t g_PointillizeVaryAngleBy = 9414;
int32_t g_PointillizeVarySizeBy = 9406;
int32_t g_PopupPvoDlgOnRButn = 1;
int32_t g_PosterizeFlag;
int32_t g_PosterizeHueIn[2] = {0, 255};
int32_t g_PosterizeLitIn[2] = {0, 255};
int32_t g_PosterizePlane = 30516;
int32_t g_PosterizeRange[2] = {1, 31};
int32_t g_PosterizeSatIn[2] = {0, 255};
int32_t g_RemapFlag;
int32_t g_RemapHueIn[2] = {0, 255};
int32_t g_RemapHueOut[2] = {0, 255};
int32_t g_RemapLitIn[2] = {0, 255};
int32_t g_RemapLitOut[2] = {0, 255};
int32_t g_RemapSatIn[2] = {0, 255};
int32_t g_RemapSatOut[2] = {0, 255};
ColorSwatch g_ShadowColor = {128, 128, 128, 255, 0, 128, 0, 255, 127, 127, 127, 127, 255, {}};
int32_t g_ShadowDrop[2] = {10, -10};
int32_t g_ShadowPlacement = 30104;
int32_t g_ShadowSoftness = 2;
int32_t g_SmartLimit = 40;

// Painting and compositing.
int32_t g_ApplyBrushOneTime;
int32_t g_BitmapOptionsCalc = 6430;
int32_t g_BitmapOptionsFlag = 3;
int32_t g_BitmapOptionsMask = 28203;
int32_t g_BrushConnect;
int32_t g_BrushCursorCustom = 1;
int32_t g_BrushCursorHard = 1;
int32_t g_BrushCursorSoft = 1;
int32_t g_BrushCycle = 7;
char g_BrushFilePath[260];  // filled from the program folder
int32_t g_BrushLine;
int32_t g_BrushLineSpacing = 5;
int32_t g_BrushOptionsFlag = 0x80;
int32_t g_BrushPrsurDensResp = 100;
int32_t g_BrushPrsurSizeResp = 100;
int32_t g_BrushSize = 7;
int32_t g_BrushToolboxPosition[2] = {-1, -1};
int32_t g_BrushToolboxRolledUp;
int32_t g_BrushToolboxVisible = 1;
int32_t g_BrushUndoMode = 1;
int32_t g_BrushUndoRepeat = 1;
int32_t g_ClipBoardFileMaxSize = 2147483647;
int32_t g_ClipBoardFileMinSize = 262144;
int32_t g_ClipBoardFileRemove = 1;
int32_t g_CopyOverCanvasColor;
int32_t g_DensitometerDisplayBottom = 2935;
int32_t g_DensitometerDisplayCoords = 2940;
int32_t g_DensitometerDisplayTop = 2932;
int32_t g_DensitometerMethod = 2945;
int32_t g_DensitometerPosition[2] = {-1, -1};
int32_t g_DensitometerRadius;
int32_t g_DensitometerRolledUp;
int32_t g_DensitometerVisible;
int32_t g_DodgeLimit = 10;
int32_t g_DupeHorzOffset = 10;
int32_t g_DupeVertOffset = 10;
ColorSwatch g_FillOverlayColor = {255, 255, 255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, {}};
int32_t g_FillOverlayTrans = 0x80;
int32_t g_FrameProxyQuality = 50;
char g_ImageFilePath[260];
int32_t g_MaxBrushRadius = 63;
int32_t g_PressureMax = 63;
int32_t g_PressureMuxDen = 100;
int32_t g_PressureMuxNum = 405;
int32_t g_PunchRegisterCorner = 9209;
int32_t g_PunchRegisterFlag = 1;
int32_t g_PunchRegisterSource = 9203;
int32_t g_VizadEvadFactor = 75;
char g_SpillFilePathClipboard[260];
int32_t g_StylusPressure = 40;
int32_t g_SystemClipboardDepth = 3;
int32_t g_TabletButtonDownDelay = 20;
int32_t g_TabletPacketQueueSize = 1;
int32_t g_UseWintabInterface = 1;

// Vector objects.
char g_FontSampleString[64] = "AaBbYyZz";
char g_LassoFilePath[260];  // filled from the program folder
int32_t g_LayersDeleteOption = 7351;
int32_t g_LayersToolboxPosition[2] = {-1, -1};
int32_t g_LayersToolboxRolledUp;
int32_t g_LayersToolboxVisible = 1;
int32_t g_NewAIobjOnColorChange;
int32_t g_ObjectBitmapRotateMethod = 2;
int32_t g_ObjectBitmapScaleMethod = 2;
int32_t g_ObjectDragDisplay = 1;
int32_t g_ObjectDrawCursor;
int32_t g_ObjectDrawMode = 1;
int32_t g_ObjectDupeOffsetX = 10;
int32_t g_ObjectDupeOffsetY = 10;
int32_t g_ObjectEditMode = 1;
char g_ObjectFilePath[260];  // filled from the program folder
int32_t g_ObjectMinFindRadius = 5;
int32_t g_ObjectMinNodeDistance = 10;
int32_t g_ObjectNodeMarkerRadius = 3;
int32_t g_ReturnToPaintAfterRender = 1;
int32_t g_RightButnDelLastDrawSeg = 1;

// Geometry and colour calibration.
int32_t g_CMYKCalibDlgRect[4];
MonitorCalibrationSettings g_MonitorCalibration = {0, 32412, 100, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}, 32419};
int32_t g_ResizeFlag;
int32_t g_ResizeProportion = 100;
int32_t g_ResizeQuality[2] = {2, 2};
int32_t g_ResizeUnits = 31832;
int32_t g_RotateInStrips = 1;
int32_t g_RotateQuality = 2;
int32_t g_ScaleQuality = 2;
int32_t g_TraceLassoCurve = 9106;
int32_t g_TraceLassoFlag;
int32_t g_TraceLassoInflAngle = 45;
int32_t g_TraceLassoInflSegs = 3;
int32_t g_TraceLassoMaxThold = 255;
int32_t g_TraceLassoMethod = 9123;
int32_t g_TraceLassoMinThold = 127;
double g_TraceLassoTolerance = 4.0;
char g_WarpFilePath[260];  // filled from the program folder

// Macro queue, printing and browsing.
int32_t g_PageSetupAlign = 27018;
int32_t g_PageSetupBorderWidth = 1;
char g_PageSetupCaption[256] = "@NAME";
int32_t g_PageSetupColor;
double g_PageSetupCropMarks[2] = {0.375, 0.375};
int32_t g_PageSetupFlag = 0x143;
int32_t g_PageSetupFontSize = 120;
LOGFONTA g_PageSetupFontStruct;
double g_PageSetupGrayScale[2] = {3.75, 0.375};
int32_t g_PageSetupGraySteps = 10;
double g_PageSetupMargins[2] = {0.75, 0.75};
double g_PageSetupPercent = 100.0;
double g_PageSetupSize[2] = {4.0, 0.0};
double g_PageSetupSpacing = 0.1;
int32_t g_PageSetupUnits = 1973;
char g_QueueBrowsePath[260];
int32_t g_QueueEditDlgRect[4];
char g_QueueFilePath[260];  // filled from the program folder
int32_t g_QueueUseOldCmdNames;
char g_ThumbnailCatalogName[260] = "!thmnail.cat";
char g_ThumbnailCatalogPath[260];  // filled from the program folder
int32_t g_ThumbnailFlag = 1;
int32_t g_ThumbnailOptionsFlag = 17;
int32_t g_ThumbnailOptionsType = -3;
int32_t g_ThumbnailTreeView = 1;
int32_t g_ThumbPrtOptsBorderColor;
int32_t g_ThumbPrtOptsBorderPen = 1;
int32_t g_ThumbPrtOptsCaptionFlag = 1;
int32_t g_ThumbPrtOptsDevice = 1;
int32_t g_ThumbPrtOptsDpi = 150;
int32_t g_ThumbPrtOptsFlag = 4;
int32_t g_ThumbPrtOptsFontColor;
int32_t g_ThumbPrtOptsFontSize = 100;
LOGFONTA g_ThumbPrtOptsFontStruct;
char g_ThumbPrtOptsFooterStr[256] = "Page @PAGE of @PAGES";
char g_ThumbPrtOptsHeaderStr[256] = "@PATH";
int32_t g_ThumbPrtOptsLayout[2] = {4, 5};
double g_ThumbPrtOptsMarginB = 0.5;
double g_ThumbPrtOptsMarginL = 0.5;
double g_ThumbPrtOptsMarginR = 0.5;
double g_ThumbPrtOptsMarginT = 0.5;
double g_ThumbPrtOptsSpacingH = 0.25;
double g_ThumbPrtOptsSpacingV = 0.25;

// Panels, palettes and preferences.
ColorSwatch g_CanvasColor = {0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255, 255, {}};
int32_t g_ColorPickerType;
int32_t g_GridColor = 0x808080;
int32_t g_GridDpi[2] = {300, 300};
int32_t g_GridFlag = 1;
int32_t g_GridFrequency[2] = {100, 100};
int32_t g_GridOrigin[2];
int32_t g_GridShow;
int32_t g_GridState = 31402;
int32_t g_GridTopOrigin;
int32_t g_GridUnits = 31405;
int32_t g_LassoEditPosition[2] = {-1, -1};
int32_t g_LassoEditRolledUp;
int32_t g_LassoEditVisible;
int32_t g_NewImageDefaultX = 1024;
int32_t g_NewImageDefaultY = 768;
int32_t g_NewImageDpi;
int32_t g_NewImagePixels[2] = {1024, 768};
int32_t g_NewImagePreset = 1981;
int32_t g_NewImageProportion;
int32_t g_NewImageUnits = 1972;
char g_PaletteDefaultName[260];
char g_PaletteFilePath[260];  // filled from the program folder
int32_t g_PaletteIxEnd = 31;
int32_t g_PaletteIxStart = 1;
int32_t g_PaletteWindowVisible = 1;
int32_t g_PersonalityDragCornerProprtn = 1;
int32_t g_PersonalityGridEnableOnSel;
int32_t g_PersonalityRulersEnableOnSel;
ColorSwatch g_PrimaryColor = {0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255, 255, {}};
int32_t g_QuickTipsDelay = 2;
int32_t g_QuickTipsShow = 1;
int32_t g_RulerDpi[2] = {300, 300};
int32_t g_RulerFlag;
int32_t g_RulerGuidesColor = 255;
int32_t g_RulerOrigin[2];
int32_t g_RulerShowGuides = 1;
int32_t g_RulerState = 31502;
int32_t g_RulerTopOrigin;
int32_t g_RulerUnits = 31505;
ColorSwatch g_SecondaryColor = {255, 255, 255, 255, 0, 255, 0, 255, 0, 0, 0, 0, 255, {}};
int32_t g_StatusPalettePatchIncr = 8;
int32_t g_ToolbarActive = 1;
char g_ToolbarItems[401] = "00020104001800292A2C003B3A002526003F40";
int32_t g_ToolboxPosition[2] = {-1, -1};
int32_t g_ToolboxRolledUp;
int32_t g_ToolboxVisible = 1;
char g_WarnBeepFile[261];
int32_t g_WarnBeepFreq = 100;
int32_t g_WarnBeepTime = 100;
int32_t g_WarningType;

char g_programFolder[MAX_PATH];
char g_windowsFolder[MAX_PATH];
char g_queueFolder[MAX_PATH];
char g_programFileFolder[MAX_PATH];

// ---- Program folders ----

void PrefixProgramFolder(char *path, size_t size, const char *base) {
  if (!path || !base || size == 0) return;
  std::string joined = PathFolder(base) + path;
  CopyText(path, size, joined.c_str());
}

void SetDefaultFolders(const char *programFolder) {
  static const struct {
    char *setting;
    const char *subfolder;
  } kFolders[] = {
  {g_PluginFilePath, "PLUGINS\\"},
  {g_FilterBrowsePath, "FILTERS\\"},
  {g_FilterFilePath, "FILTERS\\"},
  {g_LutFilePath, ""},
  {g_BrushFilePath, "BRUSHES\\"},
  {g_LassoFilePath, ""},
  {g_ObjectFilePath, ""},
  {g_WarpFilePath, ""},
  {g_QueueFilePath, "QUEUES\\"},
  {g_ThumbnailCatalogPath, "TNCATLOG\\"},
  {g_PaletteFilePath, "COLORS\\"},
      {g_queueFolder, "QUEUES\\"},
      {g_programFileFolder, ""},
  };
  for (const auto &f : kFolders) FormatText(f.setting, MAX_PATH, "%s%s", programFolder, f.subfolder);
}

// A help file named without a folder lives in the program folder.
static void PlaceHelpFile(char *name) {
  if (name[0] && PathFolder(name).empty()) {
    std::string joined = std::string(g_programFolder) + name;
    CopyText(name, MAX_PATH, joined.c_str());
  }
}

void SetProgramFolders(char *settingsFile) {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  if (n == 0 || n >= sizeof path) path[0] = 0;
  CopyText(g_programFolder, sizeof g_programFolder, PathFolder(path).c_str());
  UINT w = GetWindowsDirectoryA(g_windowsFolder, sizeof g_windowsFolder);
  if (w == 0 || w >= sizeof g_windowsFolder) g_windowsFolder[0] = 0;
  SetDefaultFolders(g_programFolder);
  PlaceHelpFile(g_helpFile);
  PlaceHelpFile(g_tutorialHelpFile);
  if (settingsFile && !settingsFile[0])
    FormatText(settingsFile, MAX_PATH, "%s%s", g_programFolder, GetResString(IDS_SETTINGSFILE));
}

// ---- The settings file ----

// Larger files are not settings files; what lies beyond is not read.
static const DWORD kMostSettingsBytes = 16u << 20;

int ReadSettingsFile(const char *path, const SettingsRecord *table, size_t count) {
  UniqueHandle file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return 0;
  DWORD high = 0, size = GetFileSize(file.get(), &high);
  if (size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return 0;
  if (high || size > kMostSettingsBytes) size = kMostSettingsBytes;
  std::string text(size, '\0');
  DWORD got = 0;
  if (size && !ReadFile(file.get(), text.data(), size, &got, nullptr)) got = 0;
  text.resize(got);
  ReadSettingsText(table, count, text.data(), text.size());
  return 1;
}

BOOL SwapFileIntoPlace(const char *temp, const char *path) {
  if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return MoveFileA(temp, path);
  std::string folder = PathFolder(path);
  if (folder.empty()) folder = ".";  // a bare name lies in the current folder
  char aside[MAX_PATH];
  if (!GetTempFileNameA(folder.c_str(), "ZAO", 0, aside)) return FALSE;
  DeleteFileA(aside);  // only its unique name is wanted
  if (!MoveFileA(path, aside)) return FALSE;
  if (!MoveFileA(temp, path)) {
    DWORD error = GetLastError();
    MoveFileA(aside, path);
    SetLastError(error);
    return FALSE;
  }
  DeleteFileA(aside);
  return TRUE;
}

// Writes the whole text into a new file and closes it; TRUE when all of it is on disk.
static BOOL WriteWholeFile(const char *name, const std::string &text) {
  HANDLE h = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FALSE;
  BOOL ok = TRUE;
  for (size_t done = 0; ok && done < text.size();) {
    DWORD chunk = (DWORD)std::min<size_t>(text.size() - done, 1u << 20), wrote = 0;
    ok = WriteFile(h, text.data() + done, chunk, &wrote, nullptr) && wrote == chunk;
    done += wrote;
  }
  if (ok) ok = FlushFileBuffers(h);
  DWORD error = ok ? NO_ERROR : GetLastError();
  if (!CloseHandle(h) && ok) return FALSE;
  SetLastError(error);
  return ok;
}

int WriteSettingsFile(const char *path, const SettingsRecord *table, size_t count) {
  // The new file goes into the same folder, so that the replacement is a rename.
  std::string folder = PathFolder(path);
  if (folder.empty()) folder = ".";
  char temp[MAX_PATH];
  BOOL ok = FALSE;
  if (folder.size() >= MAX_PATH - 14) SetLastError(ERROR_FILENAME_EXCED_RANGE);
  else ok = GetTempFileNameA(folder.c_str(), "ZAN", 0, temp);
  if (ok) {
    ok = WriteWholeFile(temp, WriteSettingsText(table, count));
    if (ok) {
      ok = MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
      if (!ok && GetLastError() == ERROR_CALL_NOT_IMPLEMENTED) ok = SwapFileIntoPlace(temp, path);
    }
    if (!ok) {
      DWORD error = GetLastError();
      DeleteFileA(temp);
      SetLastError(error);
    }
  }
  if (ok) return 0;
  DWORD error = GetLastError();
  char text[256];
  CopyText(text, sizeof text, ErrorText(error ? (int)error : (int)ERROR_CANNOT_MAKE));
  ErrorBox(nullptr, nullptr, MB_OK | MB_ICONSTOP, "%s %s", path, text);
  return ZE_REPORTED;
}

void ReadIniFile(char *settingsFile) {
  SetProgramFolders(settingsFile);
  if (settingsFile && settingsFile[0]) ReadSettingsFile(settingsFile, g_settingsTable, g_settingsCount);
}

int WriteIniFile(const char *settingsFile) {
  CommitPrefsEdits(1);
  if (!settingsFile || !settingsFile[0]) return ZE_REPORTED;
  return WriteSettingsFile(settingsFile, g_settingsTable, g_settingsCount);
}
