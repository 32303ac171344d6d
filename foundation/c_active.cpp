/*
 * Starting, cancelling and completing a request all go to the one current scheduler; cancelling an
 * idle object does nothing, while completing one is fatal.
 */
#include "foundation/c_active.h"

#include "foundation/c_active_scheduler.h"
#include "foundation/fatal.h"

CActive::~CActive() {
    if (is_active()) {
        fatal(L"CActive::~CActive()", L"Active object is already active");
    }
}

void CActive::set_active() {
    CActiveScheduler::scheduler().set_active(*this);
}

void CActive::cancel() {
    if (is_active()) {
        CActiveScheduler::scheduler().cancel(*this);
    }
}

bool CActive::complete() {
    return CActiveScheduler::scheduler().notify(*this);
}
