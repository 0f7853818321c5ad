// SALPO's words on its password setting, for the layer's setting routines
// (platform/setting.h).
#pragma once
#include "platform/setting.h"

extern const SettingTexts kSalpoSettingTexts;
