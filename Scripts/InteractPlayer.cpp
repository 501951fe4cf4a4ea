#include "Scripts/InteractPlayer.h"

#include "Scripts/CoinShopSystemManager.h"
#include "Scripts/ReferenceManager.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider2D.h"

namespace {
CoinShopSystemManager* Shop() {
  return ReferenceManager::instance ? ReferenceManager::instance->coinShopSystemManager.get() : nullptr;
}
}  // namespace

void InteractPlayer::OnTriggerEnter2D(Collider2D& other) {
  if (!other.gameObject().CompareTag("Player")) return;
  CoinShopSystemManager* shop = Shop();
  if (!shop) return;
  // A hop inside the zone leaves and re-enters it; while a panel, the shuffle or the recorder
  // is up, that must not start the bar again and open another panel over them.
  if (shop->PurchaseUnderWay()) return;
  shop->StartFillerLoading(shopIndex);
}

void InteractPlayer::OnTriggerExit2D(Collider2D& other) {
  if (!other.gameObject().CompareTag("Player")) return;
  if (CoinShopSystemManager* shop = Shop()) shop->StopFillerLoading();
}
