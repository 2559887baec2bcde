#pragma once

// Production orders in norvix-bench: the bytes and the time of the stored-
// graphic job against full formats and against rendering each row's label.
void production_orders();
// Run as a child (--order-peak ROWS): builds the program of an order of ROWS
// rows into a sink that keeps nothing and prints the process's peak memory.
int print_order_peak(int rows);
