#pragma once

namespace ui {

// What made a web view navigate, as its delegate hears it.
enum class WebViewNavigationType {
    // A person activated a link (a tap, or click() on an anchor).
    LinkClicked,
    FormSubmitted,
    BackForward,
    Reload,
    FormResubmitted,
    // Anything else: a load asked for by the application, a location set by script, a server redirect.
    Other,
};

}
