// The lines the page's ports open: the Demo's, for the Demo's path, and Web
// Serial's for every other port.
#pragma once

#include "hosts/web/demo_controller.h"
#include "platform/serial_line.h"

namespace lumo {

// The path the port naming gives the Demo.
inline constexpr const char* kDemoPath = "demo:";

class PageLineFactory final : public SerialLineFactory {
public:
    explicit PageLineFactory(DemoController& demo) : m_demo(demo) {}
    std::unique_ptr<SerialLine> makeLine() override;

private:
    DemoController& m_demo;
};

}  // namespace lumo
