// Stand-ins of printing and browsing until they are built: nothing prints,
// no image keeps a page setup (the page-setup options fill the option block
// only) and help has no queue keyword.
// The subsystem replaces this file with its own modules.
#include "queue/queue.h"
#include "core/memory/imagerec.h"
#include "core/commands/notavailable.h"
#include "resources/resource.h"
#include "core/settings/settings.h"
#include <cstring>

char g_queueHelpKeyword[256];

void ExchangePageSetupSettings(OptionBlock *b, int direction) {
  PageSetupInfo &p = b->pageSetup;
  if (direction) {
    memcpy(p.margins, g_PageSetupMargins, sizeof p.margins);
    memcpy(p.size, g_PageSetupSize, sizeof p.size);
    p.units = g_PageSetupUnits;
    p.aspect[0] = p.aspect[1] = 100;
    CopyText(p.caption, sizeof p.caption, g_PageSetupCaption);
    p.spacing = g_PageSetupSpacing;
    p.align = g_PageSetupAlign;
    p.font = g_PageSetupFontStruct;
    p.fontSize = g_PageSetupFontSize;
    memcpy(p.cropMarks, g_PageSetupCropMarks, sizeof p.cropMarks);
    memcpy(p.grayScale, g_PageSetupGrayScale, sizeof p.grayScale);
    p.graySteps = g_PageSetupGraySteps;
    p.borderWidth = g_PageSetupBorderWidth;
    p.color = g_PageSetupColor;
    p.percent = g_PageSetupPercent;
    p.flags = g_PageSetupFlag;
  } else {
    memcpy(g_PageSetupMargins, p.margins, sizeof p.margins);
    memcpy(g_PageSetupSize, p.size, sizeof p.size);
    g_PageSetupUnits = p.units;
    CopyText(g_PageSetupCaption, sizeof g_PageSetupCaption, p.caption);
    g_PageSetupSpacing = p.spacing;
    g_PageSetupAlign = p.align;
    g_PageSetupFontStruct = p.font;
    g_PageSetupFontSize = p.fontSize;
    memcpy(g_PageSetupCropMarks, p.cropMarks, sizeof p.cropMarks);
    memcpy(g_PageSetupGrayScale, p.grayScale, sizeof p.grayScale);
    g_PageSetupGraySteps = p.graySteps;
    g_PageSetupBorderWidth = p.borderWidth;
    g_PageSetupColor = p.color;
    g_PageSetupPercent = p.percent;
    g_PageSetupFlag = p.flags;
  }
}

int PageSetupQueueHook(HWND, QueueContext *queue, int mode) {
  OptionBlock *o = queue ? queue->options : nullptr;
  if (!o || !queue->command || queue->command->id != CMD_FilePageSetup) return QR_DISPATCH;
  PageSetupInfo &p = o->pageSetup;
  if (mode == QH_TOKEN) {
    p.caption[0] = 0;
    p.flags = PAGE_CENTERX | PAGE_CENTERY;
  } else if ((mode == QH_PARSED || mode == QH_PARSEDINLINE) && !p.caption[0]) {
    p.flags &= ~PAGE_CAPTION;
  }
  return QR_DISPATCH;
}

int IsImagePrinting(ImageRecord *) { return 0; }
int PrintImage(ImageRecord *) { return CommandNotAvailable(CMD_FilePrint); }
void DefaultCaptionFont(LOGFONTA *, int) {}
int AllocPageSetup(ImageRecord *record, int create) {
  if (!create && record) record->PageSetup = nullptr;
  return 0;
}
