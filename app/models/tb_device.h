// A printer row of the store, as the device list and the device link read it: the store's own record.
#pragma once
#include "app/src/generated/prisma/prisma_models.h"
