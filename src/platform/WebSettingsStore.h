#pragma once

#include "platform/Services.h"

class QSettings;

namespace platform {

// Reads the three web addresses from the program's settings; any that is missing or empty takes
// its default. The product page defaults to a page bundled with the program, so it shows offline.
class WebSettingsStore {
public:
    static QString bundledProductPage();  // "qrc:/product/index.html"
    static WebSettings defaults();
    static WebSettings read(const QSettings& settings);

    // Keys under which the addresses are stored.
    static QString productPageKey();
    static QString webSiteKey();
    static QString chatContactKey();
};

} // namespace platform
