// Geometry and colour calibration: the operations and state other subsystems
// use.
#pragma once
#include "core/commands/commandtable.h"
#include "core/runtime/options.h"
#include "geometry/calibration/colortables.h"
#include "geometry/resize/resample.h"

struct ImageRecord;
struct QueueContext;

void InitMonitorCalibration(int direction);
void InitCMYKTables(int direction);
int IsCalibrationOn();
// The monitor calibration of a row of count pixels (3 bytes or more each):
// flags bit 0 works on a per-thread copy, else in place; the row itself when
// calibration is off (and no preview runs). Exported for other programs.
extern "C" __declspec(dllexport) uint8_t *WINAPI CalibrateBuffer(uint8_t *row, int count, int bytesPerPixel, int flags);
// The grey gamma in percent, as the Targa writer stores it.
extern int32_t MonitorGammaPercent;

// The program's colour records. Threads reach them through their active
// pointers below; the queue rows bind PREFERENCES:CALIB's and
// PREFERENCES:CMYK's values to these.
extern MonitorCalibration g_monitorCalibration;
extern CMYKTables g_cmykTables;

// The calling thread's active colour records: the global ones unless a
// dialog set its working copy (null sets the global one back).
CMYKTables &ActiveCMYKTables();
void SetActiveCMYKTables(CMYKTables *t);
MonitorCalibration &ActiveMonitorCalibration();
void SetActiveMonitorCalibration(MonitorCalibration *m);
// Converts count pixels in place with the active tables (the first argument
// is not consulted): direction 1 CMYK (4 or 5 bytes) to RGB (4 bytes),
// direction 0 back, the black generated above the options' threshold.
void ConvertCMYKBuffer(const CMYKTables *, uint8_t *row, int count, int bytesPerPixel, int direction);
// CMYK to RGB with the active tables, exported for other programs.
extern "C" __declspec(dllexport) void WINAPI PBConvertCMYKtoRGB(uint8_t *row, int count, int bytesPerPixel);
// The row callback of CMYK images: their rows shown as RGB.
void CMYKRowCallback(ImageRecord *record, uint8_t *row, int count);

// Repaints after a change of the calibration: with all = 1 every image
// window but window's own, then the toolbox and the colour bar; with 0
// window's image only. The screen caches hold calibrated pixels, so each
// image's cache is rendered again. Any thread; invalidates without erasing.
void RedrawCalibratedWindows(HWND window, int all);
// Repaints after a change of the CMYK tables the image windows shown in CMYK:
// with all = 1 every one but window's, then the toolbox and the colour bar;
// with 0 window's image when it is shown in CMYK. Any thread.
void RedrawCMYKWindows(HWND window, int all);
// The repaints the live record's redraw flags ask for (window: the current
// image window), then those flags cleared.
void RedrawAfterCalibrationChange(HWND window);
void RedrawAfterCMYKChange(HWND window);
// The queue hooks of PREFERENCES:CALIB (6030) and PREFERENCES:CMYK (6032).
int QueuePreferencesCalib(HWND window, QueueContext *queue, int mode);
int QueuePreferencesCMYK(HWND window, QueueContext *queue, int mode);
// The commands Monitor Calibration (6030) and CMYK Calibration (6032): their
// dialogs, then the repaints the change asks for; from a queue playing
// without their dialogs they repaint what the queue line changed and count
// as done.
int CmdPreferencesCalib(CommandCall &call);
int CmdPreferencesCMYK(CommandCall &call);
// While "CMYK Calibration" picks its sample box, the tool word (OB_TOOL)
// holds CMYKPickMode and the image pane hands its mouse, character and
// capture messages here, and its paint (wParam the paint's DC) so that the
// XOR box is drawn again. 0 when the message was taken.
enum : int32_t { CMYKPickMode = 29000 };
int CMYKPickHook(HWND pane, UINT message, WPARAM wParam, LPARAM lParam);

// Scales a block of pixels (bytesPerPixel each, rows packed, row 0 first) to
// the target size with the "VizadEvad" quality: cubic where it grows, area
// average where it shrinks. 0 (also when a pointer is null), -3 without
// memory for the working rows, ZE_UNSUPPORTED for a size below one pixel.
int ResampleBuffer(const ResampleSize *srcSize, const uint8_t *src, const ResampleSize *dstSize, uint8_t *dst,
                   int bytesPerPixel);

// ---- Warp (geometry/warp/)

// The warp mesh is ready to apply: the tool's mesh is on its window with its
// points set up (flags 0x8 and 0x2).
int IsWarpReady();
// The warp tool (tool sub-mode 2201): while it is up the image pane hands
// its mouse, character and paint messages (wParam the paint's DC, lParam its
// rectangle) and UM_TOOLDEACTIVATE here; 0 when taken.
int WarpToolHook(HWND pane, UINT message, WPARAM wParam, LPARAM lParam);
// Sets the warp tool's cursor over the pane while the tool is up: 1 when set.
int WarpToolCursor();
// The curves computed again and the window repainted with the mesh on it.
void RefreshWarpMesh(HWND pane, WarpMesh *mesh);
// Warp Options (31600) on mesh: 1 after OK, else 2.
int WarpOptionsDialog(HWND window, WarpMesh *mesh);
// Image Warp (6403): the options, then the tool armed on the window or the
// mesh on it refreshed. Apply Tool and Cancel while the tool is up.
int CmdImageWarp(CommandCall &call);
int ApplyWarpTool(CommandCall &call);
int CancelWarpTool(CommandCall &call);
// Shade Options' Preview: the shading the words give applied to the image in
// window as a preview.
void PreviewShadeSettings(HWND window, const WarpMesh &mesh);

// ---- The warp (geometry/warp/): its arithmetic is warp/warp.h's.

// Shade Options' picture (control 31714 of dialog) of the light the mesh's
// shading words give; the mesh is restored on return.
void DrawWarpShadingPreview(WarpMesh *mesh, HWND dialog);
// Mesh operations on a window: 0 allocate the arrays, 1 set up on the image
// window, 2 end the tool, 3 free the arrays, 4 repaint the pane, 5 refresh
// the view from its screen cache. 0, or a negative code (reported).
int WarpMeshOp(WarpMesh *mesh, HWND window, int code);
// The mesh file: mode 0 load, 1 save. 0, or ZE_REPORTED after telling the
// user; a failed load leaves the mesh as it was, a failed save the old file.
int WarpMeshFile(WarpMesh *mesh, const char *path, int mode);
// Warps window's image through the mesh as a task: command 2201 (the tool)
// on a private copy of the mesh, 6410 (IMAGE:WARP) after setting the mesh up
// on the window. 0 started, ZE_REPORTED refused or reported.
int StartImageWarp(HWND window, WarpMesh *mesh, int command);
// The queue hook of IMAGE:WARP.
int QueueImageWarp(HWND window, QueueContext *queue, int mode);
// IMAGE:WARP (6410) from a queue.
int CmdImageWarpApply(CommandCall &call);

// A new option block's trace settings and warp mesh: the program's defaults
// (TraceSettings, WarpMesh in geometry/geometryrecs.h).
void InitGeometryOptions(OptionBlock *block);
// The trace settings the settings file keeps: direction 1 into the block,
// 0 back to the settings.
void ExchangeTraceSettings(OptionBlock *block, int direction);
// The queue hook of IMAGE:TRACE (6406): each line starts without the order
// to trace, which TRACE=YES gives; a line inserted by the editor names the
// whole image as its box unless a box on the image is chosen.
int QueueImageTrace(HWND window, QueueContext *queue, int mode);

// ---- Trace (geometry/trace/)

// Traces window's image into lassos as a task on a copy of the settings,
// after readying the lasso set and its one undo step. ZE_OK when started
// (in a queue: run), else ZE_REPORTED after telling the user.
int StartImageTrace(HWND window, const TraceSettings *settings);
// Trace Options (9100) over window's image on a copy of settings, copied
// back on OK (Start closes it so, with TRACE_START set): 1 then, else 2.
int TraceOptionsDialog(HWND window, TraceSettings *settings);
// Image Trace (6406): the options (not while a queue plays without its
// dialog), then the trace when they say to start.
int CmdImageTrace(CommandCall &call);
// While Trace Options picks a polygon, the tool word (OB_TOOL) holds
// TracePickMode and the image pane hands its mouse, character and capture
// messages here, and its paint (wParam the paint's DC) so that the rubber
// lines are drawn again. 0 when the message was taken.
enum : int32_t { TracePickMode = 9100 };
int TracePickHook(HWND pane, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Resize and rotate (resizerotate.cpp)

void InitResizeRotate(ResizeRotateSettings *settings);
// The queue hook of IMAGE:RESIZE/ROTATE: a line starts from no size, scale,
// angle, borders or resolution (the source's own then).
int QueueResizeRotate(HWND window, QueueContext *queue, int mode);
// Completes the settings from their source (window's image or the internal
// clipboard) and the canvas around the turned source, through "Resize /
// Rotate Options" unless a queue plays without it: 1 to go on, 2 when there
// is no source to play or the user cancelled.
int ImageResizeRotateDialog(HWND window, ResizeRotateSettings *settings);
// While "Resize / Rotate Options" picks a region, the tool word (OB_TOOL)
// holds ResizePickMode and the image pane hands its mouse, character and
// capture messages here, and its paint (wParam the paint's DC) so that the
// XOR box is drawn again. 0 when the message was taken.
enum : int32_t { ResizePickMode = 31800 };
int ResizeRotatePickHook(HWND pane, UINT message, WPARAM wParam, LPARAM lParam);
// The new image window, its pixels pasted by a task; null after saying why.
HWND ResizeRotateExecute(HWND window, ResizeRotateSettings *settings);
int CmdImageResizeRotate(CommandCall &call);
