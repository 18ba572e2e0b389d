/* icon.h -- the program's icon */
#ifndef VORELK_APP_ICON_H
#define VORELK_APP_ICON_H

#include "forms/icon.h"

extern const forms::TIcon kVorelkIcon;

#endif
