// Abstract root of the SWF helper objects. It holds no data; deriving from it only guarantees a
// virtual destructor, so that a derived object can be destroyed through a base pointer.
#pragma once

class QZFlashObject {
public:
    virtual ~QZFlashObject() = 0;

protected:
    QZFlashObject() = default;
    QZFlashObject(const QZFlashObject&) = default;
    QZFlashObject& operator=(const QZFlashObject&) = default;
};
