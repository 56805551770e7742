#pragma once

// Everything a module card is built from, in one include. LiveCard.h shows a minimal card; TapCards.h a card
// that reads its module's tap; CardFactory.h how a card comes into the factory.

#include "ui/cards/framework/CardAxes.h"
#include "ui/cards/framework/CardHelpers.h"
#include "ui/cards/framework/CardMeters.h"
#include "ui/cards/framework/CardPlates.h"
#include "ui/cards/framework/CardScope.h"
#include "ui/cards/framework/LiveCard.h"
#include "ui/cards/framework/TapCards.h"
