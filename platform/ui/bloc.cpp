#include "platform/ui/bloc.h"
