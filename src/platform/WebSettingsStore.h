#pragma once

#include "platform/Services.h"

namespace platform {

// The three web addresses. Every run starts from these defaults: start-up reads no stored setting.
// The product page is a page bundled with the program, so it shows offline.
class WebSettingsStore {
public:
    static QString bundledProductPage();  // "qrc:/product/index.html"
    static WebSettings defaults();
};

} // namespace platform
