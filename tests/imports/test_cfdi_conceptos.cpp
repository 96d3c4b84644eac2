#include "CfdiFixture.h"
