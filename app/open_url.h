// Opening the maker's web site from the About box: the desktop shell first,
// then the browser registered for HTML files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/url_opener.h"

namespace lumo {

// The command line that runs the registered HTML browser on a URL: the
// registered command cut where its first "%1" between double quotes begins
// (at the opening quote), or else where its first "%1" begins, followed by
// a blank and the URL. A command without a placeholder runs whole.
std::string browserCommandLine(std::string_view registered, std::string_view url);

// Opens the URL and answers the platform's result: above 32 is success.
std::intptr_t openUrl(UrlOpener& opener, std::string_view url);

}  // namespace lumo
