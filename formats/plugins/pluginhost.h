// The plug-in host's own routines, shared by its modules: those between
// registry (pluginreg.cpp), tasks (plugintasks.cpp) and transports
// (plugincall.cpp). The records they pass (plug-in, request block, transport)
// are the wire records of platform/plugins/pluginwire.h.
// Registry and menus live on the user-interface thread; a request block
// belongs to the one task thread that runs it.
#pragma once
#include "platform/plugins/pluginwire.h"
#include "formats/plugins/plugins.h"
#include "core/tasks/tasks.h"

// ---- Registry (pluginreg.cpp)
PluginRecord *PluginAt(int index);
// Shows the message of a result code (nothing for 0 and cancel).
void ReportPluginError(int code);
// The message text of a code after the mapping ReportPluginError does, null
// for nothing shown or a code ReportError takes.
const char *PluginErrorText(int code);
// Clears the busy flag of a plug-in.
void PluginDone(int index);

// ---- Transports (plugincall.cpp)
int SelectPluginTransport(PluginTransport *transport, const char *path, int32_t *flags);
// The plug-in server: asks to restart it when it has ended (before each run),
// and stops it (at exit).
int CheckPluginServer();
void StopPluginServer();
int SendPluginSubMessage(PluginRequest *block);

// ---- Blocks and tasks (plugintasks.cpp)
PluginRequest *AllocPluginBlock(PluginRecord *plugin);
void FreePluginBlock(PluginRequest *block);
int AllocPluginBuffers(PluginRequest *block, int32_t size0, int32_t size1, int32_t size2, int32_t size3);
void FreePluginBuffers(PluginRequest *block);
int PluginAcquireTask(TaskRecord *task);
int PluginExportTask(TaskRecord *task);
int PluginFilterTask(TaskRecord *task);
int PluginFormatReadTask(TaskRecord *task);
int PluginFormatWriteTask(TaskRecord *task);
// File information of the file at task word 5 into the ImageFileInfo at word
// 7, at once: 1 when filled, 0 otherwise.
int PluginFormatFileInfo(TaskRecord *task);
void PluginTaskFinish(TaskRecord *task);
int PluginFilterSelect(TaskRecord *task);
