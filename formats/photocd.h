// Photo CD import: the operations the application core calls. Until the
// importer is built, formats/nophotocd.cpp stands in.
#pragma once

// Closes the Photo CD reader's mutex (shutdown).
void ClosePhotoCDMutex();
