#!/usr/bin/env bash
# The core (app/, device/, settings/, update/, words/) talks to the system only
# through the interfaces in platform/: it includes the C++ standard library,
# its own headers, platform's interface headers and the portable JSON and
# formatting libraries (nlohmann-json and fmt, header-only), and no OS or
# toolkit header nor any system's or host's implementation. Prints each
# include that breaks the rule and fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

# The standard library headers the core may use.
standard='algorithm|any|array|atomic|bit|bitset|cassert|cctype|cerrno|chrono|cinttypes|climits|cmath|compare|concepts|condition_variable|cstddef|cstdint|cstdio|cstdlib|cstring|ctime|deque|exception|filesystem|fstream|functional|initializer_list|iomanip|ios|iosfwd|iostream|istream|iterator|limits|list|map|memory|mutex|numeric|optional|ostream|queue|random|ratio|regex|set|span|sstream|stdexcept|string|string_view|system_error|thread|tuple|type_traits|unordered_map|unordered_set|utility|variant|vector'

bad=$(grep -nE '^\s*#\s*include' app/*.{h,cpp} device/*.{h,cpp} settings/*.{h,cpp} \
        update/*.{h,cpp} words/*.{h,cpp} words/numbers/*.{h,cpp} |
      grep -vE "#\s*include\s*<($standard)>" |
      grep -vE '#\s*include\s*"(app|device|settings|update|words|words/numbers)/[a-z0-9_]+\.h"' |
      grep -vE '#\s*include\s*"platform/[a-z0-9_]+\.h"' |
      grep -vE '#\s*include\s*<nlohmann/json\.hpp>' |
      grep -vE '#\s*include\s*<fmt/format\.h>' || true)
if [ -n "$bad" ]; then
  echo "The core includes what it must not (only the standard library, its own headers,"
  echo "platform/'s interfaces, nlohmann-json and fmt):"
  echo "$bad"
  exit 1
fi
echo "Core includes: only the standard library, the core's own headers, platform/'s interfaces, nlohmann-json and fmt"
