/* Threading and interface layers of the example: they only need to exist. */
int qnt_example_layer_present;
