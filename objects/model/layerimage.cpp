// Each image's two user layer lists: made with the image's memory (an image
// without them is refused as out of memory) and freed with it, through the
// image hooks.
#include "objects/objects.h"
#include "objects/model/layers.h"
#include "core/memory/imagemem.h"
#include "core/runtime/results.h"

int InitActiveLayers(ImageRecord *r, int create) {
  if (!r) return 0;
  FreeLayerList(ExchangeLayerList(&r->Layers, nullptr));
  if (!create) return 1;
  ExchangeLayerList(&r->Layers, NewLayerList());
  return r->Layers ? 1 : 0;
}

int InitImageLayers(ImageRecord *r, int create) {
  if (!r) return 0;
  FreeLayerList(ExchangeLayerList(&r->OtherLayers, nullptr));
  if (!InitActiveLayers(r, create)) return 0;
  if (!create) return 1;
  ExchangeLayerList(&r->OtherLayers, NewLayerList());
  if (r->OtherLayers) return 1;
  InitActiveLayers(r, 0);
  return 0;
}

namespace {

int OpeningLayers(ImageRecord *r) { return InitImageLayers(r, 1) ? ZE_OK : ZE_NOMEM; }
void FreeingLayers(ImageRecord *r) { InitImageLayers(r, 0); }

const ImageHooks kImageHooks = {OpeningLayers, FreeingLayers, nullptr};
[[maybe_unused]] const bool s_hooksRegistered = (RegisterImageHooks(&kImageHooks), true);

}  // namespace
