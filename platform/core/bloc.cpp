#include "platform/core/bloc.h"
