#include "ui/zelmora_view.h"

// The order commands. Their dialogs come with the order dialogs; until then they do nothing.

void CZelmoraView::OnOrderNew() {}

void CZelmoraView::OnOrderStatus() {}

void CZelmoraView::OnOrderShow() {}

void CZelmoraView::OnOrderDeleteDone() {}
