#pragma once

// The service form page, under the name a server test still includes (the ui tests' folder comes
// first on its include path); remove this file once tests/server/tst_end_to_end.cpp includes
// pages/service_form_page.h.
#include "pages/service_form_page.h"
