// Entry point: main hands its arguments to wxEntry; the toolkit creates the
// one MarrowbyApp through the factory that this macro registers.
#include "app.h"

wxIMPLEMENT_APP(MarrowbyApp);
