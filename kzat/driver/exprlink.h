// kzat's side of the expression library: installs the kzat variant, with the
// library's messages going through msg_printf and its hooks filled by kzat's
// own modules (device type, executor, name lookups, text measuring, graph
// mapping and current point).
//
// exprlink_install(): called once at start-up, before any script is read.
#pragma once

void exprlink_install();
