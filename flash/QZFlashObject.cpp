#include <Vantorel/QZFlashObject.h>

// Pure, yet with a body: every derived destructor runs it.
QZFlashObject::~QZFlashObject() = default;
