# Empty dependencies file for revuva_reader.
# This may be replaced when dependencies are built.
