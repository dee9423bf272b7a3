// The page's ports: the Demo, the Web Serial ports granted to the page, and
// the entry that asks the browser for another (where it has Web Serial).
#pragma once

#include "platform/port_list.h"

namespace lumo {

class WebPortList final : public PortList {
public:
    bool read(std::vector<PortEntry>& ports) override;
};

}  // namespace lumo
