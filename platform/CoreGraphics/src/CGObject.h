// The counted base of every Core Graphics object of this layer.
#pragma once

#include <atomic>

#include "CoreGraphics/CGBase.h"

struct CGObjectBase {
    CGObjectBase() = default;
    CGObjectBase(const CGObjectBase&) = delete;
    CGObjectBase& operator=(const CGObjectBase&) = delete;
    virtual ~CGObjectBase() = default;
    mutable std::atomic<int32_t> refCount{1};
};
