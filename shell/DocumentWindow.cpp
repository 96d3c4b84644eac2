#include "DocumentWindow.h"
