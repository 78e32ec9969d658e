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
  ExchangeValue(direction, p.margins, g_PageSetupMargins);
  ExchangeValue(direction, p.size, g_PageSetupSize);
  ExchangeValue(direction, p.units, g_PageSetupUnits);
  ExchangeValue(direction, p.spacing, g_PageSetupSpacing);
  ExchangeValue(direction, p.align, g_PageSetupAlign);
  ExchangeValue(direction, p.font, g_PageSetupFontStruct);
  ExchangeValue(direction, p.fontSize, g_PageSetupFontSize);
  ExchangeValue(direction, p.cropMarks, g_PageSetupCropMarks);
  ExchangeValue(direction, p.grayScale, g_PageSetupGrayScale);
  ExchangeValue(direction, p.graySteps, g_PageSetupGraySteps);
  ExchangeValue(direction, p.borderWidth, g_PageSetupBorderWidth);
  ExchangeValue(direction, p.color, g_PageSetupColor);
  ExchangeValue(direction, p.percent, g_PageSetupPercent);
  ExchangeValue(direction, p.flags, g_PageSetupFlag);
  if (direction) {
    p.aspect[0] = p.aspect[1] = 100;
    CopyText(p.caption, sizeof p.caption, g_PageSetupCaption);
  } else {
    CopyText(g_PageSetupCaption, sizeof g_PageSetupCaption, p.caption);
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
