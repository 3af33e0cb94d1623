CMakeFiles/revuva_output.dir/src/output/RESUME.cpp.o: \
 /work/main/src/output/RESUME.cpp /usr/include/stdc-predef.h \
 /work/main/src/output/RESUME.h
