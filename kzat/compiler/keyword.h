// Keyword tables (text primitives only, until the verb table lands here).
//
// keyword_text(name): the code of the text primitive called name, 0 for none.
#pragma once

int keyword_text(const char *name);
