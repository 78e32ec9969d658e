// The program's persistent settings: one global variable per key of the
// settings file, grouped by the subsystem that owns it, and the program
// folders. The settings table (settingstable.cpp) names every variable; the
// file is read at start-up (ReadIniFile) and written at exit (WriteIniFile).
#pragma once
#include "platform/win.h"
#include "core/settings/settingsfile.h"
#include <cstddef>
#include <cstdint>

struct ColorSwatch;

// The persisted part of the monitor calibration: its tables are built from
// these values at start, and no pointer of the live record reaches the file.
struct MonitorCalibrationSettings {
  int32_t state;            // 1 = on
  int32_t selection;        // 32411 black, 32412 midtone, 32413 white
  int32_t greyGamma;        // 1-500, 100 linear
  int32_t black[3], gammaOffset[3], white[3];  // red, green, blue
  int32_t fileFormat;       // 32419 table, 32420 text, 32421 converted table
};

// Application core.
extern int32_t g_AspectCorrectAt1to1;
extern int16_t g_AspectScreen;
extern char g_BackupFileExtension[16];
extern int32_t g_DumpCurrentBlocks;
extern char g_FileMenuDrawName1[260];
extern char g_FileMenuDrawName2[260];
extern char g_FileMenuDrawName3[260];
extern char g_FileMenuDrawName4[260];
extern char g_FileMenuDrawName5[260];
extern char g_FileMenuDrawName6[260];
extern char g_FileMenuDrawName7[260];
extern char g_FileMenuDrawName8[260];
extern char g_FileMenuDrawName9[260];
extern char g_FileMenuDrawNameA[260];
extern char g_FileMenuImageName1[260];
extern char g_FileMenuImageName2[260];
extern char g_FileMenuImageName3[260];
extern char g_FileMenuImageName4[260];
extern char g_FileMenuImageName5[260];
extern char g_FileMenuImageName6[260];
extern char g_FileMenuImageName7[260];
extern char g_FileMenuImageName8[260];
extern char g_FileMenuImageName9[260];
extern char g_FileMenuImageNameA[260];
extern int32_t g_FileMenuMaxNames;
extern int32_t g_FileMenuNamesCase;
extern int32_t g_FileOpenMode;
extern int32_t g_FileSaveMode;
extern int32_t g_FullScreenItems;
extern int32_t g_HeapMemory;
extern int32_t g_ImageMemoryFromTotal;
extern int32_t g_KeyRepeatTimes;
extern int32_t g_LRUSwapping;
extern int32_t g_MainWindowPosition[4];
extern int32_t g_MainWindowState;
extern int32_t g_MaxImageMemory;
extern int32_t g_MaxImageWidth;
extern int32_t g_MaxUndoLevels;
extern int32_t g_MDIWindowColorBlu;
extern int32_t g_MDIWindowColorGrn;
extern int32_t g_MDIWindowColorRed;
extern int32_t g_MDIWindowOffsetX;
extern int32_t g_MDIWindowOffsetY;
extern int32_t g_NoLoadNonTop;
extern int32_t g_NoLoadOnSave;
extern int32_t g_NoSwapNonTop;
extern int32_t g_NoSwapOnSave;
extern int32_t g_PersonalityApplyEfxOnSel;
extern int32_t g_PriorityDefaultProcess;
extern int32_t g_PriorityDefaultThread;
extern int32_t g_ProcessorsInSystem;
extern int32_t g_ProxyInitPercent;
extern int32_t g_RandomNumberSeed;
extern int32_t g_ScrollStep;
extern int32_t g_SpillFileMaxSize;
extern int32_t g_SpillFileMinSize;
extern int32_t g_SpillFileNoSwap;
extern char g_SpillFilePathImage[260];
extern char g_SpillFilePathUndo[260];
extern int32_t g_SpillFileRemove;
extern int32_t g_StatusWindowChild;
extern int32_t g_StatusWindowVisible;
extern int32_t g_TaskManagerPosition[2];
extern int32_t g_TaskManagerRolledUp;
extern int32_t g_TaskManagerVisible;
extern int32_t g_UndoEnabled;
extern int32_t g_UndoFileMaxSize;
extern int32_t g_UndoFileMinSize;
extern int32_t g_UndoFileNoSwap;
extern int32_t g_UndoFileRemove;
extern int32_t g_UndoLevels;
extern int32_t g_UpdateNonTopVIW;
extern int32_t g_VICacheFlags;
extern int32_t g_VICacheRows;
extern int32_t g_VICacheThold;
extern int32_t g_VIWPreAlloc;
extern int32_t g_VMBlockSize;
extern int32_t g_VMMType;
extern int32_t g_VMReserveBlocks;
extern int32_t g_WarningFlags;
extern int32_t g_WarnUserMemRights;
extern char g_AcceleratorKeys[2402];

// Image files and acquisition.
extern int32_t g_AspectDefault;
extern int16_t g_AspectImage;
extern int32_t g_AssumeTIFAspect1to1;
extern int32_t g_ExplorerStyleDlgs;
extern int32_t g_FileIOBufferSize;
extern int32_t g_FileSaveOrgHorz;
extern int32_t g_FileSaveOrgVert;
extern int32_t g_FileSavePreAlloc;
extern int32_t g_FileSaveWriteThrough;
extern int32_t g_FileTypeSelect;
extern int32_t g_Film35ShortSideAt2K;
extern int32_t g_Film4x5ShortSideAt2K;
extern char g_ImportFilePath[260];
extern int32_t g_MaxImportSaveDepth;
extern int32_t g_MetafileAspect;
extern int32_t g_MetafileBits;
extern int32_t g_MetafileFlag;
extern int32_t g_MetafileStripMaxMem;
extern int32_t g_NoFastOpenOnRemovable;
extern int32_t g_PhotoCDrowsPerStrip;
extern int32_t g_PhotoCDuseKodakDLL;
extern char g_PluginDefaultAcquire[261];
extern char g_PluginDefaultExport[261];
extern int32_t g_PluginDisableHostErrorMsg;
extern char g_PluginFilePath[260];
extern int32_t g_PluginFilterExecOnSelect;
extern int32_t g_PluginSeparateWOWVDM;
extern int32_t g_PluginSerialNumber;
extern int32_t g_ResolutionDefaultX;
extern int32_t g_ResolutionDefaultY;
extern char g_TGAextInfoAuthor[41];
extern char g_TGAextInfoComment1[81];
extern char g_TGAextInfoComment2[81];
extern char g_TGAextInfoComment3[81];
extern char g_TGAextInfoComment4[81];
extern int32_t g_TGAextInfoFlag;
extern char g_TGAextInfoJobID[41];
extern int32_t g_UseInternalTIFCompressed;

// Masks and effects.
extern int32_t g_AntiAliasDelayApply;
extern int32_t g_AntiAliasMagicTool;
extern int32_t g_DisplaceEdges;
extern int32_t g_DisplaceFlag;
extern int32_t g_DisplaceMethod[2];
extern int32_t g_DisplaceOffset[2];
extern int32_t g_DisplacePercent[2];
extern int32_t g_EfxCustomDlgRect[4];
extern int32_t g_EfxDisplaceDlgRect[4];
extern int32_t g_EfxEmbossDlgRect[4];
extern int32_t g_EfxFilterDlgRect[4];
extern int32_t g_EfxGlowDlgRect[4];
extern int32_t g_EfxHiConDlgRect[4];
extern int32_t g_EfxMonoDlgRect[4];
extern int32_t g_EfxMosaicDlgRect[4];
extern int32_t g_EfxMotionDlgRect[4];
extern int32_t g_EfxPixellateDlgRect[4];
extern int32_t g_EfxPointillizeDlgRect[4];
extern int32_t g_EfxPosterDlgRect[4];
extern int32_t g_EfxReliefDlgRect[4];
extern int32_t g_EfxRemapDlgRect[4];
extern int32_t g_EfxShadowDlgRect[4];
extern int32_t g_EfxSharpDlgRect[4];
extern int32_t g_EfxUnsharpDlgRect[4];
extern int32_t g_EmbossAngle;
extern ColorSwatch g_EmbossColorHighlight;
extern ColorSwatch g_EmbossColorShadow;
extern int32_t g_EmbossPlacement;
extern int32_t g_EmbossSize;
extern int32_t g_FilterBlurRadius[2];
extern char g_FilterBrowsePath[260];
extern int32_t g_FilterCustomCoeff1[7];
extern int32_t g_FilterCustomCoeff2[7];
extern int32_t g_FilterCustomCoeff3[7];
extern int32_t g_FilterCustomCoeff4[7];
extern int32_t g_FilterCustomCoeff5[7];
extern int32_t g_FilterCustomCoeff6[7];
extern int32_t g_FilterCustomCoeff7[7];
extern int32_t g_FilterCustomDivisor;
extern int32_t g_FilterCustomFlag;
extern char g_FilterCustomName[260];
extern int32_t g_FilterCustomSize[2];
extern int32_t g_FilterEdgesRadius[2];
extern int32_t g_FilterExplodeRadius[2];
extern char g_FilterFilePath[260];
extern int32_t g_FilterOilRadius[2];
extern int32_t g_FilterReliefAngle;
extern int32_t g_FilterReliefColor;
extern int32_t g_FilterReliefRadius[2];
extern int32_t g_FilterSharpenLevel;
extern int32_t g_FilterSharpenRadius[2];
extern int32_t g_FilterSmearRadius[2];
extern int32_t g_FilterUnsharpLimit;
extern int32_t g_FilterUnsharpPercent;
extern int32_t g_FilterUnsharpRadius[2];
extern ColorSwatch g_GlowColor;
extern int32_t g_GlowFilter;
extern int32_t g_GlowPlacement;
extern int32_t g_GlowSoftness;
extern int32_t g_GlowThickness;
extern ColorSwatch g_HiConColorHi;
extern ColorSwatch g_HiConColorLo;
extern int32_t g_HiConLitIn[2];
extern int32_t g_ImageCtrlDlgRect[4];
extern int32_t g_ImageCtrlDlgState;
extern int32_t g_ImageCtrlProxyUpdate;
extern int32_t g_LassoAntiAlias;
extern int32_t g_LassoFillMode;
extern int32_t g_LassoSoftness;
extern char g_LutFilePath[260];
extern ColorSwatch g_MaskOverlayColor;
extern int32_t g_MaskOverlayTrans;
extern int32_t g_MaxEfxSize;
extern int32_t g_MaxShadowDrop;
extern int32_t g_MonoMethod1;
extern int32_t g_MonoMethod2;
extern int32_t g_MosaicAngleMinMax[2];
extern int32_t g_MosaicAngleOpts;
extern int32_t g_MosaicAngleVal;
extern int32_t g_MosaicBackgType;
extern int32_t g_MosaicBorderOpts;
extern int32_t g_MosaicBorderVal[2];
extern int32_t g_MosaicFlag;
extern int32_t g_MosaicOffsetVal[2];
extern int32_t g_MosaicPosnRange;
extern int32_t g_MosaicShapeId;
extern int32_t g_MosaicShapeRange;
extern int32_t g_MosaicSizeMinMax[2];
extern int32_t g_MosaicSizeOpts;
extern int32_t g_MosaicSizeVal[2];
extern int32_t g_MotionAccel;
extern int32_t g_MotionAngle;
extern int32_t g_MotionDistance;
extern int32_t g_MotionFlag;
extern int32_t g_MotionIntensity;
extern int32_t g_MotionType;
extern int32_t g_PersonalityEdgesEnableOnSel;
extern int32_t g_PersonalityShadowEnableOnSel;
extern int32_t g_PixellateFlag;
extern int32_t g_PixellateMethod;
extern int32_t g_PixellateSize[2];
extern int32_t g_PointillizeAngleMinMax[2];
extern int32_t g_PointillizeAngleOpts;
extern int32_t g_PointillizeAngleVal;
extern int32_t g_PointillizeBackgType;
extern int32_t g_PointillizeFlag;
extern int32_t g_PointillizeOverlapOpts;
extern int32_t g_PointillizeOverlapRange;
extern int32_t g_PointillizeOverlapVal[2];
extern int32_t g_PointillizeShapeId;
extern int32_t g_PointillizeShapeRange;
extern int32_t g_PointillizeSizeMinMax[2];
extern int32_t g_PointillizeSizeOpts;
extern int32_t g_PointillizeSizeVal[2];
extern int32_t g_PointillizeVaryAngleBy;
extern int32_t g_PointillizeVarySizeBy;
extern int32_t g_PopupPvoDlgOnRButn;
extern int32_t g_PosterizeFlag;
extern int32_t g_PosterizeHueIn[2];
extern int32_t g_PosterizeLitIn[2];
extern int32_t g_PosterizePlane;
extern int32_t g_PosterizeRange[2];
extern int32_t g_PosterizeSatIn[2];
extern int32_t g_RemapFlag;
extern int32_t g_RemapHueIn[2];
extern int32_t g_RemapHueOut[2];
extern int32_t g_RemapLitIn[2];
extern int32_t g_RemapLitOut[2];
extern int32_t g_RemapSatIn[2];
extern int32_t g_RemapSatOut[2];
extern ColorSwatch g_ShadowColor;
extern int32_t g_ShadowDrop[2];
extern int32_t g_ShadowPlacement;
extern int32_t g_ShadowSoftness;
extern int32_t g_SmartLimit;

// Painting and compositing.
extern int32_t g_ApplyBrushOneTime;
extern int32_t g_BitmapOptionsCalc;
extern int32_t g_BitmapOptionsFlag;
extern int32_t g_BitmapOptionsMask;
extern int32_t g_BrushConnect;
extern int32_t g_BrushCursorCustom;
extern int32_t g_BrushCursorHard;
extern int32_t g_BrushCursorSoft;
extern int32_t g_BrushCycle;
extern char g_BrushFilePath[260];
extern int32_t g_BrushLine;
extern int32_t g_BrushLineSpacing;
extern int32_t g_BrushOptionsFlag;
extern int32_t g_BrushPrsurDensResp;
extern int32_t g_BrushPrsurSizeResp;
extern int32_t g_BrushSize;
extern int32_t g_BrushToolboxPosition[2];
extern int32_t g_BrushToolboxRolledUp;
extern int32_t g_BrushToolboxVisible;
extern int32_t g_BrushUndoMode;
extern int32_t g_BrushUndoRepeat;
extern int32_t g_ClipBoardFileMaxSize;
extern int32_t g_ClipBoardFileMinSize;
extern int32_t g_ClipBoardFileRemove;
extern int32_t g_CopyOverCanvasColor;
extern int32_t g_DensitometerDisplayBottom;
extern int32_t g_DensitometerDisplayCoords;
extern int32_t g_DensitometerDisplayTop;
extern int32_t g_DensitometerMethod;
extern int32_t g_DensitometerPosition[2];
extern int32_t g_DensitometerRadius;
extern int32_t g_DensitometerRolledUp;
extern int32_t g_DensitometerVisible;
extern int32_t g_DodgeLimit;
extern int32_t g_DupeHorzOffset;
extern int32_t g_DupeVertOffset;
extern ColorSwatch g_FillOverlayColor;
extern int32_t g_FillOverlayTrans;
extern int32_t g_FrameProxyQuality;
extern char g_ImageFilePath[260];
extern int32_t g_MaxBrushRadius;
extern int32_t g_PressureMax;
extern int32_t g_PressureMuxDen;
extern int32_t g_PressureMuxNum;
extern int32_t g_PunchRegisterCorner;
extern int32_t g_PunchRegisterFlag;
extern int32_t g_PunchRegisterSource;
extern int32_t g_VizadEvadFactor;
extern char g_SpillFilePathClipboard[260];
extern int32_t g_StylusPressure;
extern int32_t g_SystemClipboardDepth;
extern int32_t g_TabletButtonDownDelay;
extern int32_t g_TabletPacketQueueSize;
extern int32_t g_UseWintabInterface;

// Vector objects.
extern char g_FontSampleString[64];
extern char g_LassoFilePath[260];
extern int32_t g_LayersDeleteOption;
extern int32_t g_LayersToolboxPosition[2];
extern int32_t g_LayersToolboxRolledUp;
extern int32_t g_LayersToolboxVisible;
extern int32_t g_NewAIobjOnColorChange;
extern int32_t g_ObjectBitmapRotateMethod;
extern int32_t g_ObjectBitmapScaleMethod;
extern int32_t g_ObjectDragDisplay;
extern int32_t g_ObjectDrawCursor;
extern int32_t g_ObjectDrawMode;
extern int32_t g_ObjectDupeOffsetX;
extern int32_t g_ObjectDupeOffsetY;
extern int32_t g_ObjectEditMode;
extern char g_ObjectFilePath[260];
extern int32_t g_ObjectMinFindRadius;
extern int32_t g_ObjectMinNodeDistance;
extern int32_t g_ObjectNodeMarkerRadius;
extern int32_t g_ReturnToPaintAfterRender;
extern int32_t g_RightButnDelLastDrawSeg;

// Geometry and colour calibration.
extern int32_t g_CMYKCalibDlgRect[4];
extern MonitorCalibrationSettings g_MonitorCalibration;
extern int32_t g_ResizeFlag;
extern int32_t g_ResizeProportion;
extern int32_t g_ResizeQuality[2];
extern int32_t g_ResizeUnits;
extern int32_t g_RotateInStrips;
extern int32_t g_RotateQuality;
extern int32_t g_ScaleQuality;
extern int32_t g_TraceLassoCurve;
extern int32_t g_TraceLassoFlag;
extern int32_t g_TraceLassoInflAngle;
extern int32_t g_TraceLassoInflSegs;
extern int32_t g_TraceLassoMaxThold;
extern int32_t g_TraceLassoMethod;
extern int32_t g_TraceLassoMinThold;
extern double g_TraceLassoTolerance;
extern char g_WarpFilePath[260];

// Macro queue, printing and browsing.
extern int32_t g_PageSetupAlign;
extern int32_t g_PageSetupBorderWidth;
extern char g_PageSetupCaption[256];
extern int32_t g_PageSetupColor;
extern double g_PageSetupCropMarks[2];
extern int32_t g_PageSetupFlag;
extern int32_t g_PageSetupFontSize;
extern LOGFONTA g_PageSetupFontStruct;
extern double g_PageSetupGrayScale[2];
extern int32_t g_PageSetupGraySteps;
extern double g_PageSetupMargins[2];
extern double g_PageSetupPercent;
extern double g_PageSetupSize[2];
extern double g_PageSetupSpacing;
extern int32_t g_PageSetupUnits;
extern char g_QueueBrowsePath[260];
extern int32_t g_QueueEditDlgRect[4];
extern char g_QueueFilePath[260];
extern int32_t g_QueueUseOldCmdNames;
extern char g_ThumbnailCatalogName[260];
extern char g_ThumbnailCatalogPath[260];
extern int32_t g_ThumbnailFlag;
extern int32_t g_ThumbnailOptionsFlag;
extern int32_t g_ThumbnailOptionsType;
extern int32_t g_ThumbnailTreeView;
extern int32_t g_ThumbPrtOptsBorderColor;
extern int32_t g_ThumbPrtOptsBorderPen;
extern int32_t g_ThumbPrtOptsCaptionFlag;
extern int32_t g_ThumbPrtOptsDevice;
extern int32_t g_ThumbPrtOptsDpi;
extern int32_t g_ThumbPrtOptsFlag;
extern int32_t g_ThumbPrtOptsFontColor;
extern int32_t g_ThumbPrtOptsFontSize;
extern LOGFONTA g_ThumbPrtOptsFontStruct;
extern char g_ThumbPrtOptsFooterStr[256];
extern char g_ThumbPrtOptsHeaderStr[256];
extern int32_t g_ThumbPrtOptsLayout[2];
extern double g_ThumbPrtOptsMarginB;
extern double g_ThumbPrtOptsMarginL;
extern double g_ThumbPrtOptsMarginR;
extern double g_ThumbPrtOptsMarginT;
extern double g_ThumbPrtOptsSpacingH;
extern double g_ThumbPrtOptsSpacingV;

// Panels, palettes and preferences.
extern ColorSwatch g_CanvasColor;
extern int32_t g_ColorPickerType;
extern int32_t g_GridColor;
extern int32_t g_GridDpi[2];
extern int32_t g_GridFlag;
extern int32_t g_GridFrequency[2];
extern int32_t g_GridOrigin[2];
extern int32_t g_GridShow;
extern int32_t g_GridState;
extern int32_t g_GridTopOrigin;
extern int32_t g_GridUnits;
extern int32_t g_LassoEditPosition[2];
extern int32_t g_LassoEditRolledUp;
extern int32_t g_LassoEditVisible;
extern int32_t g_NewImageDefaultX;
extern int32_t g_NewImageDefaultY;
extern int32_t g_NewImageDpi;
extern int32_t g_NewImagePixels[2];
extern int32_t g_NewImagePreset;
extern int32_t g_NewImageProportion;
extern int32_t g_NewImageUnits;
extern char g_PaletteDefaultName[260];
extern char g_PaletteFilePath[260];
extern int32_t g_PaletteIxEnd;
extern int32_t g_PaletteIxStart;
extern int32_t g_PaletteWindowVisible;
extern int32_t g_PersonalityDragCornerProprtn;
extern int32_t g_PersonalityGridEnableOnSel;
extern int32_t g_PersonalityRulersEnableOnSel;
extern ColorSwatch g_PrimaryColor;
extern int32_t g_QuickTipsDelay;
extern int32_t g_QuickTipsShow;
extern int32_t g_RulerDpi[2];
extern int32_t g_RulerFlag;
extern int32_t g_RulerGuidesColor;
extern int32_t g_RulerOrigin[2];
extern int32_t g_RulerShowGuides;
extern int32_t g_RulerState;
extern int32_t g_RulerTopOrigin;
extern int32_t g_RulerUnits;
extern ColorSwatch g_SecondaryColor;
extern int32_t g_StatusPalettePatchIncr;
extern int32_t g_ToolbarActive;
extern char g_ToolbarItems[401];
extern int32_t g_ToolboxPosition[2];
extern int32_t g_ToolboxRolledUp;
extern int32_t g_ToolboxVisible;
extern char g_WarnBeepFile[261];
extern int32_t g_WarnBeepFreq;
extern int32_t g_WarnBeepTime;
extern int32_t g_WarningType;

// Program folders, each ending in "\" (filled before the settings file is read).
extern char g_programFolder[MAX_PATH];
extern char g_windowsFolder[MAX_PATH];
extern char g_queueFolder[MAX_PATH];        // a second queue folder, not a setting
extern char g_programFileFolder[MAX_PATH];  // one more folder, not a setting

// The settings table, sorted by key (CompareSettingKeys).
extern const SettingsRecord g_settingsTable[];
extern const size_t g_settingsCount;

// The program folder (of the program file), the Windows folder, every default
// folder setting, the help file names prefixed with the program folder, and,
// when settingsFile (MAX_PATH characters) is empty, the default settings file.
void SetProgramFolders(char *settingsFile);
// Every default folder setting from a program folder ending in "\".
void SetDefaultFolders(const char *programFolder);
// Puts the drive and folder of base in front of path (size bytes), in place.
void PrefixProgramFolder(char *path, size_t size, const char *base);

// Sets the program folders and the default file name (settingsFile holds
// MAX_PATH characters), then reads the file when it exists.
void ReadIniFile(char *settingsFile);
// Commits pending preference edits and writes every key. 0, or -4 after the
// failure was shown; the old file is then left as it was.
int WriteIniFile(const char *settingsFile);

// The file operations behind them, for any table: reading answers 1 when the
// file was read, 0 when it does not exist or cannot be opened. Writing makes
// a new file beside the old one and replaces the old one only when the new one
// is complete: 0, or -4 after "%s %s" (file name, error text) was shown.
int ReadSettingsFile(const char *path, const SettingsRecord *table, size_t count);
int WriteSettingsFile(const char *path, const SettingsRecord *table, size_t count);
// Replaces path by the complete file temp where MoveFileEx is missing (as on
// Windows 95): the old file is renamed aside until the new one is in place.
// TRUE on success; otherwise the old file is back and GetLastError says why.
BOOL SwapFileIntoPlace(const char *temp, const char *path);
