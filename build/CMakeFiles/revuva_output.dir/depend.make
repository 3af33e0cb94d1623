# Empty dependencies file for revuva_output.
# This may be replaced when dependencies are built.
