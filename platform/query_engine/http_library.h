// cpp-httplib as the engine builds it: from its source, without TLS or compression, in a namespace of
// its own. A program that also links the system's TLS build of the library (the tests do) keeps the
// two apart, and the engine maps neither the TLS nor the compression libraries.
#pragma once
// The library's backlog of five would refuse what a fleet's connect sends at once (a thousand
// printers' store updates side by side): the system's largest instead.
#define CPPHTTPLIB_LISTEN_BACKLOG SOMAXCONN
#define httplib molv_engine_httplib
#include MOLV_HTTPLIB_SOURCE
#undef httplib
namespace httplib = molv_engine_httplib;
