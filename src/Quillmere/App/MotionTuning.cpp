/*
 * Holds the speed and bounce factors as process-wide statics; setters store them unchecked,
 * without notifying anyone.
 */
#include "App/MotionTuning.h"

double MotionTuning::s_speed = 1.0;
double MotionTuning::s_bounce = 0.5;

double MotionTuning::speed() { return s_speed; }
void MotionTuning::setSpeed(double speed) { s_speed = speed; }
double MotionTuning::bounce() { return s_bounce; }
void MotionTuning::setBounce(double bounce) { s_bounce = bounce; }
